#!/usr/bin/env bash
# Builds and starts the workbench, with a sample SQLite database ready to connect to.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
sample=$(bash scripts/make-sample-db.sh)
echo "Sample database $sample: it appears as \"Sample shop\" under \"Custom Connect\" in the explorer."
KESTRINE_SAMPLE_DB="$sample" exec ./build/src/kestrine
