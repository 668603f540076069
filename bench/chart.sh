#!/usr/bin/env bash
# Chart benchmark: a line chart of `created` against `amount` over the 1,000,000-row `orders`
# table, drawn offscreen at 1600 x 900. Prints, over several runs, the median of:
#   chart   from the command to the first complete paint, and again from a filter change
#           (city = 'Paris'); the slower of the two / 0.5 s
# and how much of the first the chart's model takes (reading, sorting and reducing the points).
#   bash bench/chart.sh [ROWS]       (after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=${1:-1000000}
RUNS=${RUNS:-5}
DATA=build/bench/bench-$ROWS.db
[ -f "$DATA" ] || sh bench/make-bench-db.sh "$ROWS" "$DATA" >/dev/null
value() { sed -n "s/^$1=//p"; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
first=(); filtered=(); model=()
for _ in $(seq "$RUNS"); do
  out=$(build/bench/workspace_bench chart "Driver=SQLite3;Database=$PWD/$DATA;" "select * from orders" 2>/dev/null)
  first+=("$(echo "$out" | value chart_seconds)")
  filtered+=("$(echo "$out" | value chart_filter_seconds)")
  model+=("$(echo "$out" | value model_seconds)")
  points=$(echo "$out" | value points)
done
F=$(printf '%s\n' "${first[@]}" | median); R=$(printf '%s\n' "${filtered[@]}" | median)
M=$(printf '%s\n' "${model[@]}" | median)
S=$(awk -v a="$F" -v b="$R" 'BEGIN{print (a > b ? a : b)}')
echo "chart: $ROWS rows drawn from $points points; $RUNS runs"
printf "chart    %.3f s / 0.5 s = %.2f  (target <= 1; first paint %.3f s of which the model %.3f s, after a filter %.3f s)\n" \
  "$S" "$(awk -v s="$S" 'BEGIN{print s/0.5}')" "$F" "$M" "$R"
