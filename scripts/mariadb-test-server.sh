#!/usr/bin/env bash
# A throw-away MariaDB server for the tests, on a free loopback port.
#   mariadb-test-server.sh start <dir>   prints the ODBC connection string of the test database
#   mariadb-test-server.sh stop <dir>
# As root the server runs as the "mysql" user.
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder for the server}

server=$(command -v mariadbd || ls /usr/sbin/mariadbd /usr/sbin/mysqld 2>/dev/null | head -n 1 || true)
[ -n "$server" ] && [ -x "$server" ] || { echo "mariadb-test-server: mariadbd not found" >&2; exit 1; }

run_as=()
user_opt=()
if [ "$(id -u)" -eq 0 ]; then
  run_as=(runuser -u mysql --)
  user_opt=(--user=mysql)
fi

case "$cmd" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown mysql: "$dir"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  password="kestrine-test-pw"
  "${run_as[@]}" mariadb-install-db --no-defaults --datadir="$dir/data" --auth-root-authentication-method=socket \
    --skip-test-db >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; exit 1; }
  "${run_as[@]}" "$server" --no-defaults "${user_opt[@]}" --datadir="$dir/data" --socket="$dir/mysqld.sock" \
    --pid-file="$dir/mysqld.pid" --port="$port" --bind-address=127.0.0.1 --skip-log-bin \
    --innodb-buffer-pool-size=32M --innodb-log-file-size=16M --log-error="$dir/server.log" </dev/null >"$dir/server.out" 2>&1 &
  for _ in $(seq 1 120); do
    [ -S "$dir/mysqld.sock" ] && mariadb --no-defaults -S "$dir/mysqld.sock" -u root -e 'select 1' >/dev/null 2>&1 && break
    sleep 0.5
  done
  mariadb --no-defaults -S "$dir/mysqld.sock" -u root >/dev/null <<SQL || { cat "$dir/server.log" >&2; exit 1; }
create database kestrine_test character set utf8mb4;
create user 'kestrine'@'127.0.0.1' identified by '$password';
create user 'kestrine'@'localhost' identified by '$password';
grant all on kestrine_test.* to 'kestrine'@'127.0.0.1';
grant all on kestrine_test.* to 'kestrine'@'localhost';
SQL
  echo "Driver={MariaDB Unicode};Server=127.0.0.1;Port=$port;Database=kestrine_test;UID=kestrine;PWD=$password;"
  ;;
stop)
  if [ -f "$dir/mysqld.pid" ]; then
    kill "$(cat "$dir/mysqld.pid")" 2>/dev/null || true
    for _ in $(seq 1 40); do [ -f "$dir/mysqld.pid" ] || break; sleep 0.25; done
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop <dir>" >&2; exit 2 ;;
esac
