#!/usr/bin/env bash
# Builds and runs the whole test suite, with a throw-away PostgreSQL and MariaDB for the database tests
# (a server whose connection string is already in KESTRINE_TEST_PG / KESTRINE_TEST_MARIADB is used as
# it is, so a caller running the suite twice starts each server once).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/build.sh

pgdir=$(mktemp -d /tmp/kestrine-pg.XXXXXX)
mariadbdir=$(mktemp -d /tmp/kestrine-mariadb.XXXXXX)
trap 'bash "$root/scripts/pg-test-server.sh" stop "$pgdir"; bash "$root/scripts/mariadb-test-server.sh" stop "$mariadbdir"' EXIT

# start_server NAME SCRIPT FOLDER VARIABLE: exports the server's connection string; a server
# that does not start fails the run under CI and skips its tests elsewhere.
start_server() {
  local value
  [ -n "${!4:-}" ] && return 0
  if value=$(bash "$root/scripts/$2" start "$3"); then
    export "$4=$value"
    echo "test $1: $3"
  elif [ -n "${CI:-}" ]; then
    echo "the test $1 did not start" >&2
    exit 1
  else
    echo "warning: the test $1 did not start; its tests are skipped" >&2
  fi
}
start_server PostgreSQL pg-test-server.sh "$pgdir" KESTRINE_TEST_PG
start_server MariaDB mariadb-test-server.sh "$mariadbdir" KESTRINE_TEST_MARIADB

cd "${BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" "$@"
