#!/usr/bin/env bash
# Installs what is missing, builds Gyvar and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

BUILD=${GYVAR_BUILD_DIR:-build}
JOBS=${GYVAR_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGYVAR_WARNINGS_AS_ERRORS=ON
cmake --build "$BUILD" -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300
