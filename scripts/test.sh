#!/usr/bin/env bash
# Sets up, builds every target with AddressSanitizer and UndefinedBehaviorSanitizer
# and with warnings as errors, and runs every test (GUI tests on Qt's offscreen
# platform).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${VELT_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVELT_SANITIZE=ON -DVELT_WERROR=ON -DVELT_BUILD_TESTS=ON -DVELT_BUILD_BENCH=ON
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
