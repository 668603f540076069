#!/usr/bin/env bash
# Installs what is missing, then configures and builds into ./build (or $BUILD_DIR, with extra
# CMake arguments in $KESTRINE_CMAKE_ARGS, e.g. -DKESTRINE_SANITIZE=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${KESTRINE_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "$(nproc)"
