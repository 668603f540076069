#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into ./build-fuzz and runs each from a fixed seed over
# its seed corpus for a fixed number of runs (default 200000) or, when given, at most SECONDS
# seconds, whichever ends first. Any crash, sanitizer report or timeout fails the script. New
# inputs found go to a temporary folder, so the corpora in the repository stay as they are.
#   fuzz.sh [RUNS [SECONDS]]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200000}
seconds=${2:-0}
bash scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRINE_FUZZ=ON \
  ${KESTRINE_CMAKE_ARGS:-} >/dev/null
cmake --build build-fuzz --parallel "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
scratch=$(mktemp -d /tmp/kestrine-fuzz.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# One target per core at a time; each run is deterministic on its own.
fuzz_one() {
  local corpus=$1 target start
  target=$(basename "$corpus")
  mkdir -p "$scratch/$target"
  start=$(date +%s)
  if ! ./build-fuzz/fuzz/"$target" -runs="$runs" -max_total_time="$seconds" -seed=1 -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$scratch/$target-" "$scratch/$target" "$corpus" >"$scratch/$target.log" 2>&1; then
    tail -n 60 "$scratch/$target.log" >&2
    echo "fuzz: $target failed" >&2
    return 1
  fi
  echo "fuzz: $target: $(grep -o 'Done [0-9]* runs' "$scratch/$target.log" | tail -n 1) in $(( $(date +%s) - start )) s"
}
export -f fuzz_one
export runs seconds scratch
printf '%s\0' fuzz/corpus/*/ | xargs -0 -n 1 -P "$(nproc)" bash -c 'fuzz_one "$1"' _
