#!/usr/bin/env bash
# Dataset benchmark: 1,000,000 rows of the deterministic `orders` table in SQLite.
# Prints, over several runs, median times and for each ratio the median of the runs' own ratios:
#   open    dataset open through the SQLite3 ODBC driver (fetch + storage) / a bare block-fetch
#           loop through the same driver that keeps nothing
#   memory  peak resident memory holding that dataset / the table's raw data bytes
#   native-open    dataset open through SQLite's own library (the program's engine for a plain
#                  SQLite file) / SQLite's C API reading every cell and keeping nothing
#   native-memory  peak resident memory holding that dataset / the raw data bytes
#   csv-export     saving the whole result as CSV / the sqlite3 shell's -csv output of the table
#   filter  the dataset's filter / sqlite3 counting the same condition on an in-memory copy
#   locate  locating the last record's key / the dataset's filter
#   (window, first-rows, stall, cancel and worker run as the program runs a plain SQLite file:
#   through SQLite's own library; "the dataset's open" there is the native one)
#   window  a result window opening the table (fetch, model, grid ready) / the dataset's open
#   autolog appending statement 100,000 of a day to the SQL log / appending statement 1
#   first-rows  a result window from the statement to its first rows painted / the dataset's open
#   stall   the longest the interface thread went without running its event loop while a window
#           fetched the table / 100 ms
#   cancel  the stop command 0.5 s into a 4,000,000-row fetch until the worker has ended / the
#           time one block of 1024 rows takes to fetch (the bare loop's); also printed: until the
#           window shows the rows kept and says it was cancelled
#   worker  the dataset's open on a worker thread, blocks taken by the calling thread / the same
#           open on the calling thread
#   history-search  searching a year of SQL log (100,000 statements in 365 day files) from a
#                   freshly started program / the 0.3 s a user may wait
#   script-sqlite   80,000 INSERT statements run as one script by kestrine-cli on SQLite / the
#                   same script read by sqlite3
#   (then bench/servers.sh: PostgreSQL, MariaDB and the command-line program, and bench/import.sh:
#   importing a CSV file into each; SERVERS=0 skips both; then bench/diagram.sh and bench/chart.sh)
#   bash bench/run.sh [ROWS]
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=${1:-1000000}
RUNS=${RUNS:-5}
bash scripts/build.sh >/dev/null
BENCH=build/bench/dataset_bench
DATA=build/bench/bench-$ROWS.db
[ -f "$DATA" ] || sh bench/make-bench-db.sh "$ROWS" "$DATA" >/dev/null
BIG=build/bench/bench-4000000.db
[ -f "$BIG" ] || sh bench/make-bench-db.sh 4000000 "$BIG" >/dev/null

CS="Driver=SQLite3;Database=$PWD/$DATA;"
# A key only the driver reads keeps a connection on ODBC.
CSO="${CS}Description=through the ODBC driver;"
SQL="SELECT * FROM orders"
FILTER="customer LIKE '%ab%' OR city = 'Paris'"
WHERE="customer LIKE '%ab%' OR city = 'Paris'"
LAST_ID=$(sqlite3 "$DATA" "SELECT id FROM orders ORDER BY rowid DESC LIMIT 1")

value() { sed -n "s/^$1=//p"; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

"$BENCH" bare "$CSO" "$SQL" >/dev/null   # warm the file cache
RAW=$(sqlite3 "$DATA" "SELECT SUM(COALESCE(length(CAST(customer AS BLOB)),0) + COALESCE(length(CAST(city AS BLOB)),0)
  + COALESCE(length(CAST(created AS BLOB)),0) + COALESCE(length(CAST(note AS BLOB)),0)) + 4 * 8 * COUNT(*) FROM orders")
bare=(); open=(); peak=(); filt=(); loc=(); ref=(); win=(); first=(); stall=(); cancel=(); shown=(); worker=()
capi=(); nopen=(); npeak=(); csv=(); shell=()
# Each run's own ratios, the two sides measured one right after the other: this machine's speed
# changes by a third from one stretch of seconds to the next, which would tilt a ratio of two
# medians taken at different moments.
r_open=(); r_native=(); r_csv=(); r_filter=(); r_locate=(); r_window=(); r_first=(); r_cancel=(); r_worker=()
now() { date +%s.%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.6f", a / b}'; }
for _ in $(seq "$RUNS"); do
  b=$("$BENCH" bare "$CSO" "$SQL")
  d=$("$BENCH" dataset "$CSO" "$SQL" "$FILTER" id "$LAST_ID")
  [ "$(echo "$d" | value engine)" = ODBC ] || { echo "the ODBC measurement did not run through ODBC" >&2; exit 1; }
  [ "$(echo "$d" | value locate_found)" = 1 ] || { echo "locate did not find id $LAST_ID" >&2; exit 1; }
  bare+=("$(echo "$b" | value bare_seconds)")
  open+=("$(echo "$d" | value open_seconds)")
  peak+=("$(echo "$d" | value peak_kib)")
  filt+=("$(echo "$d" | value filter_seconds)")
  loc+=("$(echo "$d" | value locate_seconds)")
  r_open+=("$(ratio "${open[-1]}" "${bare[-1]}")")
  r_locate+=("$(ratio "${loc[-1]}" "${filt[-1]}")")
  matched=$(echo "$d" | value filter_rows)
  r=$(printf "ATTACH '%s' AS f;\nCREATE TABLE orders AS SELECT * FROM f.orders;\n.timer on\nSELECT count(*) FROM orders WHERE %s;\n" \
        "$DATA" "$WHERE" | sqlite3 :memory:)
  expected=$(echo "$r" | head -1)
  [ "$expected" = "$matched" ] || { echo "filter matched $matched rows, sqlite3 $expected" >&2; exit 1; }
  ref+=("$(echo "$r" | sed -n 's/^Run Time: real \([0-9.]*\).*/\1/p')")
  r_filter+=("$(ratio "${filt[-1]}" "${ref[-1]}")")

  n=$("$BENCH" dataset "$CS" "$SQL" "$FILTER" id "$LAST_ID")
  [ "$(echo "$n" | value engine)" = SQLite ] || { echo "the native measurement did not run through SQLite" >&2; exit 1; }
  capi+=("$("$BENCH" capi "$PWD/$DATA" "$SQL" | value capi_seconds)")
  nopen+=("$(echo "$n" | value open_seconds)")
  npeak+=("$(echo "$n" | value peak_kib)")
  r_native+=("$(ratio "${nopen[-1]}" "${capi[-1]}")")
  win+=("$(build/bench/workspace_bench window "$CS" "$SQL" 2>/dev/null | value window_seconds)")
  r_window+=("$(ratio "${win[-1]}" "${nopen[-1]}")")
  first+=("$(build/bench/workspace_bench first-rows "$CS" "$SQL" 2>/dev/null | value first_rows_seconds)")
  r_first+=("$(ratio "${first[-1]}" "${nopen[-1]}")")
  worker+=("$("$BENCH" worker "$CS" "$SQL" | value worker_seconds)")
  r_worker+=("$(ratio "${worker[-1]}" "${nopen[-1]}")")

  csv+=("$(build/bench/export_bench "$CS" "$SQL" csv | value export_seconds)")
  OUTCSV=$(mktemp); s0=$(now); sqlite3 -csv "$DATA" "$SQL" > "$OUTCSV"; s1=$(now); rm -f "$OUTCSV"
  shell+=("$(awk -v a="$s0" -v b="$s1" 'BEGIN{printf "%.4f", b - a}')")
  r_csv+=("$(ratio "${csv[-1]}" "${shell[-1]}")")

  stall+=("$(build/bench/workspace_bench stall "$CS" "$SQL" 2>/dev/null | value longest_stall_seconds)")
  c=$(build/bench/workspace_bench cancel "Driver=SQLite3;Database=$PWD/$BIG;" "$SQL" 2>/dev/null)
  cancel+=("$(echo "$c" | value cancel_seconds)"); shown+=("$(echo "$c" | value shown_seconds)")
  b=$("$BENCH" bare "$CSO" "$SQL" | value bare_seconds)
  r_cancel+=("$(ratio "${cancel[-1]}" "$(ratio "$b" "$(( ROWS / 1024 ))")")")
done
LOG=$(build/bench/workspace_bench autolog 2>/dev/null)
LOG1=$(echo "$LOG" | value first_seconds); LOGN=$(echo "$LOG" | value later_seconds)
HLOG=$(mktemp -d); trap 'rm -rf "$HLOG"' EXIT
build/bench/workspace_bench history-make "$HLOG" >/dev/null 2>&1
hs=()
for needle in "customers c" "值 4711" "no such statement" "WHERE"; do
  for _ in $(seq "$RUNS"); do
    hs+=("$(build/bench/workspace_bench history-search "$HLOG" "$needle" 2>/dev/null | value search_seconds)")
  done
done

B=$(printf '%s\n' "${bare[@]}" | median); O=$(printf '%s\n' "${open[@]}" | median)
P=$(printf '%s\n' "${peak[@]}" | median); F=$(printf '%s\n' "${filt[@]}" | median)
L=$(printf '%s\n' "${loc[@]}" | median); R=$(printf '%s\n' "${ref[@]}" | median)
W=$(printf '%s\n' "${win[@]}" | median); FR=$(printf '%s\n' "${first[@]}" | median)
ST=$(printf '%s\n' "${stall[@]}" | median); CA=$(printf '%s\n' "${cancel[@]}" | median)
SH=$(printf '%s\n' "${shown[@]}" | median)
WK=$(printf '%s\n' "${worker[@]}" | median); HS=$(printf '%s\n' "${hs[@]}" | sort -g | tail -1)
CA2=$(printf '%s\n' "${capi[@]}" | median); NO=$(printf '%s\n' "${nopen[@]}" | median)
NP=$(printf '%s\n' "${npeak[@]}" | median); CSV=$(printf '%s\n' "${csv[@]}" | median)
SHELL_CSV=$(printf '%s\n' "${shell[@]}" | median)
m() { printf '%s\n' "$@" | median; }
echo "rows $ROWS, raw data $RAW bytes ($(awk -v r="$RAW" -v n="$ROWS" 'BEGIN{printf "%.2f", r/n}') per row), $RUNS runs:"
echo "times are medians; a ratio is the median of the runs' own ratios (both sides measured back to back)"
awk -v b="$B" -v o="$O" -v p="$P" -v raw="$RAW" -v f="$F" -v l="$L" -v r="$R" -v w="$W" -v l1="$LOG1" -v ln="$LOGN" -v hs="$HS" -v fr="$FR" -v st="$ST" -v ca="$CA" -v wk="$WK" -v sh="$SH" -v rows="$ROWS" \
    -v capi="$CA2" -v no="$NO" -v np="$NP" -v csv="$CSV" -v shellcsv="$SHELL_CSV" \
    -v ro="$(m "${r_open[@]}")" -v rn="$(m "${r_native[@]}")" -v rc="$(m "${r_csv[@]}")" -v rf="$(m "${r_filter[@]}")" \
    -v rl="$(m "${r_locate[@]}")" -v rw="$(m "${r_window[@]}")" -v rfr="$(m "${r_first[@]}")" \
    -v rca="$(m "${r_cancel[@]}")" -v rwk="$(m "${r_worker[@]}")" 'BEGIN {
  printf "open    %.3f s / bare fetch %.3f s        = %.2f  (target <= 1.15)\n", o, b, ro
  printf "memory  %.1f MiB peak / %.1f MiB raw        = %.2f  (target <= 1.3)\n", p / 1024, raw / 1048576, p * 1024 / raw
  printf "native-open %.3f s / C API loop %.3f s   = %.2f  (target <= 1.5)\n", no, capi, rn
  printf "native-memory %.1f MiB peak / %.1f MiB raw = %.2f  (target <= 1.3)\n", np / 1024, raw / 1048576, np * 1024 / raw
  printf "csv-export %.3f s / sqlite3 -csv %.3f s   = %.2f  (target <= 0.5)\n", csv, shellcsv, rc
  printf "filter  %.4f s / sqlite3 in memory %.4f s = %.2f  (target <= 0.3)\n", f, r, rf
  printf "locate  %.4f s / filter %.4f s            = %.2f  (no slower than filtering)\n", l, f, rl
  printf "window  %.3f s / dataset open %.3f s       = %.2f  (target <= 1.1)\n", w, no, rw
  printf "autolog %.6f s at 100,000 / %.6f s at 1 = %.2f  (target <= 2)\n", ln, l1, ln / l1
  printf "history-search %.4f s slowest search / 0.3 s = %.2f  (target <= 1)\n", hs, hs / 0.3
  block = b / (rows / 1024)
  printf "first-rows %.4f s / dataset open %.3f s = %.3f  (target <= 0.05)\n", fr, no, rfr
  printf "stall   %.4f s longest / 0.1 s            = %.2f  (target <= 1)\n", st, st / 0.1
  printf "cancel  %.5f s / one block %.5f s     = %.2f  (target <= 3; rows kept and shown after %.4f s)\n", ca, block, rca, sh
  printf "worker  %.3f s / calling thread %.3f s    = %.2f  (target <= 1.05)\n", wk, no, rwk
}'
# A long script: every statement on its own, in time linear in the script.
SCRIPT_DIR=$(mktemp -d)
awk 'BEGIN { print "CREATE TABLE s (id integer primary key, name text, amount real);"
             for (i = 1; i <= 80000; i++) printf "INSERT INTO s VALUES (%d, '"'"'name %d'"'"', %d.25);\n", i, i, i }' \
  > "$SCRIPT_DIR/script.sql"
r_script=()
for _ in $(seq "$RUNS"); do
  rm -f "$SCRIPT_DIR/a.db" "$SCRIPT_DIR/b.db"
  s0=$(now); build/src/cli/kestrine-cli run --string "Driver=SQLite3;Database=$SCRIPT_DIR/a.db;NoCreat=0;" \
    --file "$SCRIPT_DIR/script.sql" >/dev/null; s1=$(now)
  sqlite3 "$SCRIPT_DIR/b.db" < "$SCRIPT_DIR/script.sql"; s2=$(now)
  r_script+=("$(awk -v a="$s0" -v b="$s1" -v c="$s2" 'BEGIN{printf "%.6f", (b - a) / (c - b)}')")
  script_cli=$(awk -v a="$s0" -v b="$s1" 'BEGIN{printf "%.3f", b - a}')
  script_ref=$(awk -v b="$s1" -v c="$s2" 'BEGIN{printf "%.3f", c - b}')
done
printf "script-sqlite %.3f s / sqlite3 %.3f s  = %.2f  (target <= 1.5)\n" "$script_cli" "$script_ref" "$(m "${r_script[@]}")"
rm -rf "$SCRIPT_DIR"
# The same table's neighbours on PostgreSQL and MariaDB, and the command-line program on all three.
[ "${SERVERS:-1}" = 0 ] || RUNS=$RUNS bash bench/servers.sh "$ROWS"
# Importing that table from a CSV file into each of the three.
[ "${SERVERS:-1}" = 0 ] || RUNS=$RUNS bash bench/import.sh "$ROWS"
# A diagram of a generated 1,000-table schema.
RUNS=$RUNS bash bench/diagram.sh
# A line chart of the table, and again after a filter.
RUNS=$RUNS bash bench/chart.sh "$ROWS"
