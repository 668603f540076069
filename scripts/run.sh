#!/usr/bin/env bash
# Builds and starts the workbench, with a sample SQLite database ready to connect to.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
sample=$(bash scripts/make-sample-db.sh)
echo "Sample database: connect with \"Custom Connect\" and the string  Driver=SQLite3;Database=$sample"
exec ./build/src/kestrine
