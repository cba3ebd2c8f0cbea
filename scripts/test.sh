#!/usr/bin/env bash
# Sets up, checks that every source file is formatted as .clang-format says
# and that no include runs against the layers (scripts/check_layers.sh),
# builds every target with AddressSanitizer and UndefinedBehaviorSanitizer and
# with warnings as errors, and runs every test (GUI tests on Qt's offscreen
# platform; the install tests install the build into a temporary folder and
# build its Debian package once, so a broken install rule fails here); then
# runs the core tests that start threads under ThreadSanitizer.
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
bash scripts/check_layers.sh

build=${VELT_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVELT_SANITIZE=ON -DVELT_WERROR=ON -DVELT_BUILD_TESTS=ON -DVELT_BUILD_BENCH=ON
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# ThreadSanitizer over the tests that start threads (CTest label `threads`,
# given in tests/CMakeLists.txt): the frame reader, the background cache, the
# trackers (split among threads too), velt-track (--jobs and --threads
# included) and velt-analyze. Its build leaves out the Qt parts, which
# these tests do not need.
tsan_build=${VELT_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVELT_TSAN=ON -DVELT_WERROR=ON -DVELT_BUILD_GUI=OFF -DVELT_BUILD_TESTS=ON
cmake --build "$tsan_build"
# gcc 12's ThreadSanitizer aborts with "unexpected memory mapping" on kernels
# that randomise mmap addresses widely; without address randomisation it runs
# everywhere. Where that cannot be turned off (a container may forbid it), the
# tests run as they are.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then no_aslr=(setarch "$(uname -m)" -R); fi
"${no_aslr[@]}" ctest --test-dir "$tsan_build" --output-on-failure --no-tests=error \
  -j "$(nproc)" -L threads
