#!/usr/bin/env bash
# Sets up, builds and starts VELT in the folder this command is run from.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only what building and running need: the test tools come with scripts/test.sh.
bash "$root/scripts/setup.sh" --run
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELT_BUILD_TESTS=OFF
cmake --build "$root/build" --target velt velt-track
# The main window takes its icon from the working folder.
[[ -f sd-zivo256.png ]] || cp "$root/resources/sd-zivo256.png" .
exec "$root/build/src/velt"
