#!/usr/bin/env bash
# Fails when an include runs against the layers: the core includes no GUI
# and no Qt, core/common no other core folder, gui/base no other GUI folder,
# and only gui/shell (and the program's main) includes gui/shell.
set -euo pipefail
cd "$(dirname "$0")/.."

found=0
report() {
  local rule=$1
  shift
  if (($#)); then
    echo "$rule:" >&2
    printf '  %s\n' "$@" >&2
    found=1
  fi
}

mapfile -t hits < <(grep -rnE '#include (<Q|"gui/)' src/core || true)
report "The core includes Qt or the GUI" "${hits[@]}"
mapfile -t hits < <(grep -rnE '#include "core/' src/core/common | grep -v '"core/common/' || true)
report "core/common includes another core folder" "${hits[@]}"
mapfile -t hits < <(grep -rnE '#include "gui/' src/gui/base | grep -v '"gui/base/' || true)
report "gui/base includes another GUI folder" "${hits[@]}"
mapfile -t hits < <(grep -rnE '#include "gui/shell/' src/gui | grep -v '^src/gui/shell/' || true)
report "A GUI folder below the shell includes it" "${hits[@]}"
exit "$found"
