# Sourced by the server benchmarks: starts a throw-away PostgreSQL and MariaDB in a temporary
# folder that goes when the script ends, and sets PG and MARIA (their connection strings), PSQL
# and MDB (their own clients, as arrays; MariaDB's takes local files for LOAD DATA).
TMP=$(mktemp -d)
chmod 755 "$TMP"
stop() {
  bash scripts/pg-test-server.sh stop "$TMP/pg" >/dev/null 2>&1 || true
  bash scripts/mariadb-test-server.sh stop "$TMP/maria" >/dev/null 2>&1 || true
  rm -rf "$TMP"
}
trap stop EXIT
PG=$(bash scripts/pg-test-server.sh start "$TMP/pg")
MARIA=$(bash scripts/mariadb-test-server.sh start "$TMP/maria")
field() { echo "$1" | tr ';' '\n' | sed -n "s/^$2=//p"; }
PG_PORT=$(field "$PG" Port); MARIA_PORT=$(field "$MARIA" Port)
export PGPASSWORD=kestrine-test-pw
PSQL=(psql -X -q -h 127.0.0.1 -p "$PG_PORT" -U kestrine -d kestrine_test)
MDB=(mariadb --no-defaults --local-infile=1 -h 127.0.0.1 -P "$MARIA_PORT" -u kestrine -pkestrine-test-pw kestrine_test)
