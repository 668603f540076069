#!/usr/bin/env bash
# Diagram benchmark: a generated SQLite schema (1,000 tables in 50 clusters of 20, 1,500 foreign
# keys, fixed seed) shown as a diagram. Prints, over several runs, the median of:
#   diagram   a diagram window from its opening until the catalogue is read, the tables laid out
#             and the scene built and first painted / 3 s
# and how that time splits: the catalogue read and the layout measured on their own.
#   bash bench/diagram.sh        (after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-5}
BENCH=build/bench/diagram_bench
DB=build/bench/diagram-1000.db
[ -f "$DB" ] || "$BENCH" make "$PWD/$DB" >/dev/null
value() { sed -n "s/^$1=//p"; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
win=(); cat=(); lay=()
for _ in $(seq "$RUNS"); do
  out=$("$BENCH" time "Driver=SQLite3;Database=$PWD/$DB;")
  win+=("$(echo "$out" | value window_seconds)")
  cat+=("$(echo "$out" | value catalogue_seconds)")
  lay+=("$(echo "$out" | value layout_seconds)")
  keys=$(echo "$out" | value keys); crossings=$(echo "$out" | value crossings)
done
W=$(printf '%s\n' "${win[@]}" | median); C=$(printf '%s\n' "${cat[@]}" | median); L=$(printf '%s\n' "${lay[@]}" | median)
echo "diagram: 1,000 tables, $keys keys, $crossings crossings as laid out; $RUNS runs"
printf "diagram  %.3f s / 3 s = %.2f  (target <= 1; catalogue %.3f s, layout %.3f s, scene and paint the rest)\n" \
  "$W" "$(awk -v w="$W" 'BEGIN{print w/3}')" "$C" "$L"
