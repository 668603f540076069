#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests, on a free loopback port.
#   pg-test-server.sh start <dir>   prints the ODBC connection string of the test database
#   pg-test-server.sh stop <dir>
# As root the server runs as the "postgres" user, since PostgreSQL refuses to run as root.
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder for the cluster}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "pg-test-server: PostgreSQL server binaries not found" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  password="kestrine-test-pw"
  as_owner bash -c "echo '$password' > '$dir/pwfile'"
  as_owner "$bindir/initdb" -D "$dir/data" -U kestrine --pwfile="$dir/pwfile" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
  psql=$bindir/psql; [ -x "$psql" ] || psql=psql
  as_owner "$psql" -h "$dir" -p "$port" -U kestrine -d postgres -qAt -c "create database kestrine_test" >/dev/null
  echo "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=$port;Database=kestrine_test;UID=kestrine;PWD=$password;"
  ;;
stop)
  [ -d "$dir/data" ] && as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop <dir>" >&2; exit 2 ;;
esac
