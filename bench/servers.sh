#!/usr/bin/env bash
# Server benchmark: ROWS rows of a `big` table (id bigint, name varchar(40), amount numeric(12,2),
# created timestamp, flag boolean) in a throw-away PostgreSQL and MariaDB server this script starts,
# and the `orders` table of the SQLite benchmark file.
# Prints, over several runs, median times and for each ratio the median of the runs' own ratios:
#   pg-open, maria-open       a dataset open through the program's own client of the server / the
#                             server's command-line client writing the same result to a file
#                             (psql -A, mariadb -B)
#   pg-first-rows, maria-first-rows  a result window from the statement to its first rows painted /
#                             the dataset's open
#   pg-memory, maria-memory   resident memory the dataset added at its peak / the raw data bytes
#                             (8 per number, timestamp and flag, the bytes of the name and of the
#                             amount's text)
#   cli-sqlite, cli-pg, cli-maria  kestrine-cli writing the whole result as CSV to a file / the
#                             database's own client doing the same (sqlite3 -csv, psql -A, mariadb -B)
#   bash bench/servers.sh [ROWS]        (bench/run.sh builds first; run alone after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=${1:-1000000}
RUNS=${RUNS:-5}
BENCH=build/bench/dataset_bench
WS=build/bench/workspace_bench
CLI=build/src/cli/kestrine-cli
DATA=build/bench/bench-$ROWS.db
[ -f "$DATA" ] || sh bench/make-bench-db.sh "$ROWS" "$DATA" >/dev/null

. bench/throwaway-servers.sh

"${PSQL[@]}" -c "CREATE TABLE big (id bigint PRIMARY KEY, name varchar(40), amount numeric(12,2),
    created timestamp, flag boolean);
  INSERT INTO big SELECT g, 'customer name ' || g, (g % 100000) / 7.0, timestamp '2020-01-01' + g * interval '1 second',
    g % 2 = 0 FROM generate_series(1, $ROWS) g;" -c "VACUUM ANALYZE big" >/dev/null
"${MDB[@]}" -e "CREATE TABLE big (id bigint PRIMARY KEY, name varchar(40), amount decimal(12,2),
    created datetime, flag boolean);
  INSERT INTO big SELECT seq, concat('customer name ', seq), (seq % 100000) / 7,
    timestamp '2020-01-01 00:00:00' + interval seq second, seq % 2 = 0 FROM seq_1_to_$ROWS;"
RAW=$("${PSQL[@]}" -At -c "SELECT sum(octet_length(name)) + sum(octet_length(amount::text)) + 24 * count(*) FROM big")

SQL="SELECT * FROM big"
now() { date +%s.%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.6f", a / b}'; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN{printf "%.4f", b - a}'; }
value() { sed -n "s/^$1=//p"; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
m() { printf '%s\n' "$@" | median; }

declare -A open client first grown clit clir r_open r_first r_cli
OUT=$TMP/out
reference() {   # kind -> the database's own client writes the result to $OUT
  case "$1" in
  pg) "${PSQL[@]}" -A -F ';' -c "$SQL" -o "$OUT" ;;
  maria) "${MDB[@]}" -B -e "$SQL" > "$OUT" ;;
  sqlite) sqlite3 -csv "$DATA" "SELECT * FROM orders" > "$OUT" ;;
  esac
}
for _ in $(seq "$RUNS"); do
  for kind in pg maria; do
    if [ $kind = pg ]; then cs=$PG; engine=PostgreSQL; else cs=$MARIA; engine=MariaDB; fi
    d=$("$BENCH" dataset "$cs" "$SQL" "name LIKE '%99%'" id "$ROWS")
    [ "$(echo "$d" | value engine)" = "$engine" ] || { echo "$kind did not run through its own client" >&2; exit 1; }
    [ "$(echo "$d" | value rows)" = "$ROWS" ] || { echo "$kind read $(echo "$d" | value rows) rows" >&2; exit 1; }
    o=$(echo "$d" | value open_seconds)
    open[$kind]+=" $o"
    grown[$kind]+=" $(( $(echo "$d" | value peak_kib) - $(echo "$d" | value before_kib) ))"
    s=$(now); reference $kind; c=$(since "$s")
    client[$kind]+=" $c"
    r_open[$kind]+=" $(ratio "$o" "$c")"
    f=$("$WS" first-rows "$cs" "$SQL" 2>/dev/null | value first_rows_seconds)
    first[$kind]+=" $f"
    r_first[$kind]+=" $(ratio "$f" "$o")"
  done
  for kind in sqlite pg maria; do
    case $kind in
    sqlite) cs="Driver=SQLite3;Database=$PWD/$DATA;"; q="SELECT * FROM orders" ;;
    pg) cs=$PG; q=$SQL ;;
    maria) cs=$MARIA; q=$SQL ;;
    esac
    s=$(now); "$CLI" run --string "$cs" --format csv --output "$OUT" "$q"; k=$(since "$s")
    s=$(now); reference $kind; c=$(since "$s")
    clit[$kind]+=" $k"; clir[$kind]+=" $c"
    r_cli[$kind]+=" $(ratio "$k" "$c")"
  done
done
rm -f "$OUT"

echo "servers: $ROWS rows of big, raw data $RAW bytes; sqlite: orders of $DATA; $RUNS runs"
for kind in pg maria; do
  name=$([ $kind = pg ] && echo "psql -A" || echo "mariadb -B")
  printf "%-17s %.3f s / %s %.3f s = %.2f  (target <= 1.0)\n" "$kind-open" "$(m ${open[$kind]})" "$name" \
    "$(m ${client[$kind]})" "$(m ${r_open[$kind]})"
  printf "%-17s %.4f s / dataset open %.3f s = %.3f  (target <= 0.05)\n" "$kind-first-rows" "$(m ${first[$kind]})" \
    "$(m ${open[$kind]})" "$(m ${r_first[$kind]})"
  g=$(m ${grown[$kind]})
  printf "%-17s %.1f MiB grown / %.1f MiB raw = %.2f  (target <= 1.3)\n" "$kind-memory" "$(awk -v g="$g" 'BEGIN{print g/1024}')" \
    "$(awk -v r="$RAW" 'BEGIN{print r/1048576}')" "$(awk -v g="$g" -v r="$RAW" 'BEGIN{print g*1024/r}')"
done
for kind in sqlite pg maria; do
  case $kind in sqlite) name="sqlite3 -csv" ;; pg) name="psql -A" ;; maria) name="mariadb -B" ;; esac
  printf "%-17s %.3f s / %s %.3f s = %.2f  (target <= 1.0)\n" "cli-$kind" "$(m ${clit[$kind]})" "$name" \
    "$(m ${clir[$kind]})" "$(m ${r_cli[$kind]})"
done
