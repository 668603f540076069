#!/usr/bin/env bash
# Builds and runs the whole test suite, with a throw-away PostgreSQL and MariaDB for the database tests.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/build.sh

pgdir=$(mktemp -d /tmp/kestrine-pg.XXXXXX)
mariadbdir=$(mktemp -d /tmp/kestrine-mariadb.XXXXXX)
trap 'bash "$root/scripts/pg-test-server.sh" stop "$pgdir"; bash "$root/scripts/mariadb-test-server.sh" stop "$mariadbdir"' EXIT
if KESTRINE_TEST_PG=$(bash "$root/scripts/pg-test-server.sh" start "$pgdir"); then
  export KESTRINE_TEST_PG
  echo "test PostgreSQL: $pgdir"
elif [ -n "${CI:-}" ]; then
  echo "the test PostgreSQL did not start" >&2
  exit 1
else
  echo "warning: the test PostgreSQL did not start; its tests are skipped" >&2
fi

if KESTRINE_TEST_MARIADB=$(bash "$root/scripts/mariadb-test-server.sh" start "$mariadbdir"); then
  export KESTRINE_TEST_MARIADB
  echo "test MariaDB: $mariadbdir"
elif [ -n "${CI:-}" ]; then
  echo "the test MariaDB did not start" >&2
  exit 1
else
  echo "warning: the test MariaDB did not start; its tests are skipped" >&2
fi

cd "${BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" "$@"
