#!/usr/bin/env bash
# Import benchmark: the `big` table of bench/servers.sh (id, name, amount, created, flag) as a CSV
# file (comma-separated, header line, quotes where needed), ROWS rows, imported by kestrine-cli
# into an existing empty table, whole processes. Prints, over several runs, median times and for
# each ratio the median of the runs' own ratios:
#   import-sqlite  kestrine-cli import / sqlite3 db '.import --csv --skip 1 FILE t'
#   import-pg      kestrine-cli import / psql -c "\copy t FROM FILE CSV HEADER"
#   import-maria   kestrine-cli import / mariadb --local-infile=1 -e "LOAD DATA LOCAL INFILE ..."
#   import-memory  peak resident memory of the SQLite import / 64 MiB
#   bash bench/import.sh [ROWS]        (bench/run.sh builds first; run alone after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=${1:-1000000}
RUNS=${RUNS:-5}
CLI=$PWD/build/src/cli/kestrine-cli

. bench/throwaway-servers.sh

FILE=$TMP/big.csv
"${PSQL[@]}" -c "COPY (SELECT g AS id, 'customer \"name\", ' || g AS name, round((g % 100000) / 7.0, 2) AS amount,
    timestamp '2020-01-01' + g * interval '1 second' AS created, (g % 2)::int AS flag
    FROM generate_series(1, $ROWS) g) TO STDOUT CSV HEADER" > "$FILE"
COLUMNS_SQL="id bigint PRIMARY KEY, name varchar(40), amount decimal(12,2), created timestamp, flag int"
"${PSQL[@]}" -c "CREATE TABLE imp ($COLUMNS_SQL)" >/dev/null
"${MDB[@]}" -e "CREATE TABLE imp ($COLUMNS_SQL) ENGINE=InnoDB"
DB=$TMP/imp.db
fresh_sqlite() { rm -f "$DB"; sqlite3 "$DB" "CREATE TABLE imp ($COLUMNS_SQL)"; }

now() { date +%s.%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.6f", a / b}'; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN{printf "%.4f", b - a}'; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
m() { printf '%s\n' "$@" | median; }
check() {   # kind rows-in-table
  [ "$2" = "$ROWS" ] || { echo "$1: $2 rows landed, not $ROWS" >&2; exit 1; }
}
count() {
  case $1 in
  sqlite) sqlite3 "$DB" "SELECT count(*) FROM imp" ;;
  pg) "${PSQL[@]}" -At -c "SELECT count(*) FROM imp" ;;
  maria) "${MDB[@]}" -N -e "SELECT count(*) FROM imp" ;;
  esac
}
empty() {
  case $1 in
  sqlite) fresh_sqlite ;;
  pg) "${PSQL[@]}" -c "TRUNCATE imp" >/dev/null ;;
  maria) "${MDB[@]}" -e "TRUNCATE imp" ;;
  esac
}
own() {
  case $1 in
  sqlite) sqlite3 "$DB" ".import --csv --skip 1 $FILE imp" ;;
  pg) "${PSQL[@]}" -c "\\copy imp FROM '$FILE' CSV HEADER" >/dev/null ;;
  maria) "${MDB[@]}" -e "LOAD DATA LOCAL INFILE '$FILE' INTO TABLE imp CHARACTER SET utf8mb4 FIELDS TERMINATED BY ','
           OPTIONALLY ENCLOSED BY '\"' ESCAPED BY '' LINES TERMINATED BY '\\n' IGNORE 1 LINES" ;;
  esac
}
string() {
  case $1 in
  sqlite) echo "Driver=SQLite3;Database=$DB;" ;;
  pg) echo "$PG" ;;
  maria) echo "$MARIA" ;;
  esac
}

declare -A ours theirs r_import
peaks=()
cat "$FILE" > /dev/null   # into the file cache
for _ in $(seq "$RUNS"); do
  for kind in sqlite pg maria; do
    empty $kind
    s=$(now)
    if [ $kind = sqlite ]; then
      kib=$(/usr/bin/time -f %M "$CLI" import --string "$(string $kind)" --table imp "$FILE" 2>&1 >/dev/null | tail -1)
      peaks+=("$kib")
    else
      "$CLI" import --string "$(string $kind)" --table imp "$FILE" >/dev/null
    fi
    k=$(since "$s")
    check "kestrine-cli $kind" "$(count $kind)"
    empty $kind
    s=$(now); own $kind; c=$(since "$s")
    check "$kind's own client" "$(count $kind)"
    ours[$kind]+=" $k"; theirs[$kind]+=" $c"
    r_import[$kind]+=" $(ratio "$k" "$c")"
  done
done

echo "import: $ROWS rows, $(stat -c %s "$FILE") bytes of CSV; $RUNS runs"
for kind in sqlite pg maria; do
  case $kind in
  sqlite) name="sqlite3 .import"; target=1.0 ;;
  pg) name="psql \\copy"; target=1.2 ;;
  maria) name="mariadb LOAD DATA"; target=1.2 ;;
  esac
  printf "%-15s %.3f s / %s %.3f s = %.2f  (target <= %s)\n" "import-$kind" "$(m ${ours[$kind]})" "$name" \
    "$(m ${theirs[$kind]})" "$(m ${r_import[$kind]})" "$target"
done
p=$(m "${peaks[@]}")
printf "%-15s %.1f MiB peak / 64 MiB = %.2f  (target <= 1)\n" "import-memory" "$(awk -v p="$p" 'BEGIN{print p/1024}')" \
  "$(awk -v p="$p" 'BEGIN{print p/65536}')"
