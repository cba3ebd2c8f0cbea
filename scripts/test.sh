#!/usr/bin/env bash
# Sets up, checks that every source file is formatted as .clang-format says,
# builds every target with AddressSanitizer and UndefinedBehaviorSanitizer and
# with warnings as errors, and runs every test (GUI tests on Qt's offscreen
# platform).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

unformatted=()
while IFS= read -r -d '' file; do
  clang-format --dry-run --Werror "$file" 2>/dev/null || unformatted+=("$file")
done < <(find src tests bench \( -name '*.cpp' -o -name '*.hpp' \) -print0 | sort -z)
if ((${#unformatted[@]})); then
  echo "Not formatted as .clang-format says (fix with clang-format -i):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi

build=${VELT_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVELT_SANITIZE=ON -DVELT_WERROR=ON -DVELT_BUILD_TESTS=ON -DVELT_BUILD_BENCH=ON
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
