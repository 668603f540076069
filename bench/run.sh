#!/usr/bin/env bash
# Runs the benchmarks and prints their ratios against a reference. Nothing to run yet.
set -euo pipefail
echo "no benchmarks yet"
