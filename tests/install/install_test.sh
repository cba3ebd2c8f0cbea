#!/usr/bin/env bash
# Checks what a user gets from the build folder given as $2:
#   install: `cmake --install` into a temporary prefix;
#   package: `cpack -G DEB`, its control data and the files it unpacks.
# Both look for the programs, the desktop entry and its icon, run every
# installed program's --help, and start the desktop entry's command line as
# the menu would.
set -euo pipefail
mode=$1
build=$2

work=$(mktemp -d)
started=()
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -s $work/velt.log ]]; then
    echo "What the started program printed:" >&2
    cat "$work/velt.log" >&2
  fi
  exit 1
}

# The width and height of a PNG file, read from its IHDR chunk.
png_size() {
  local bytes
  bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' \n' ' ')
  read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$bytes"
  echo "$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))x$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))"
}

check_layout() {
  local prefix=$1
  for program in velt velt-track velt-analyze; do
    [[ -x $prefix/bin/$program ]] || fail "$prefix/bin/$program is missing or not executable"
  done

  local entry=$prefix/share/applications/velt.dozi.dozi.desktop
  [[ -f $entry ]] || fail "no desktop entry at $entry"
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
  local icon_name exec_line
  icon_name=$(sed -n 's/^Icon=//p' "$entry")
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  local icon=$prefix/share/icons/hicolor/256x256/apps/$icon_name.png
  [[ -f $icon ]] || fail "the entry's icon $icon_name is not at $icon"
  [[ $(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
    fail "$icon is not a PNG file"
  [[ $(png_size "$icon") == 256x256 ]] || fail "$icon is $(png_size "$icon"), not 256x256"
  [[ -x $prefix/bin/${exec_line%% *} ]] || fail "the entry starts '$exec_line', not in $prefix/bin"

  # Every installed program explains itself, also in a manual page made
  # from that explanation.
  for program in "$prefix"/bin/*; do
    local help name page
    help=$("$program" --help) || fail "$program --help ended with status $?"
    name=$(basename "$program")
    [[ $help == "Usage: $name "* ]] ||
      fail "$program --help does not begin with its usage: ${help:0:80}"
    page=$prefix/share/man/man1/$name.1.gz
    [[ -f $page ]] || fail "no manual page $page"
    gzip -dc "$page" | grep -q "^\.TH \"\?${name^^}" || fail "$page is no manual page of $name"
    gzip -dc "$page" | grep -qF -- '\-\-help' || fail "$page does not hold the options of --help"
  done
  for file in copyright changelog.gz; do
    [[ -f $prefix/share/doc/velt/$file ]] || fail "no $file in $prefix/share/doc/velt"
  done

  # Started as the menu starts it, far from any of its files, the program
  # makes the per-user folder with its icon and works there.
  mkdir -p "$work/home" "$work/elsewhere"
  local home elsewhere
  home=$(cd "$work/home" && pwd -P)
  elsewhere=$(cd "$work/elsewhere" && pwd -P)
  local folder=$home/.local/share/velt
  local command
  read -ra command <<<"$exec_line"
  (cd "$elsewhere" && exec env -u XDG_DATA_HOME HOME="$home" PATH="$prefix/bin:$PATH" \
    QT_QPA_PLATFORM=offscreen "${command[@]}" >"$work/velt.log" 2>&1) &
  local pid=$!
  started+=("$pid")
  for _ in $(seq 600); do
    [[ $(readlink "/proc/$pid/cwd" 2>/dev/null) == "$folder" && -f $folder/sd-zivo256.png ]] && break
    kill -0 "$pid" 2>/dev/null || fail "'$exec_line' ended at once"
    sleep 0.1
  done
  [[ $(readlink "/proc/$pid/cwd") == "$folder" ]] ||
    fail "'$exec_line' works in $(readlink "/proc/$pid/cwd"), not in $folder"
  cmp -s "$folder/sd-zivo256.png" "$icon" || fail "$folder/sd-zivo256.png is not the icon"
  kill "$pid" 2>/dev/null || fail "'$exec_line' ended on its own"
  wait "$pid" 2>/dev/null || true
  [[ -z $(ls -A "$elsewhere") ]] || fail "files appeared in the folder it was started from"
}

case $mode in
  install)
    cmake --install "$build" --prefix "$work/prefix" >/dev/null
    check_layout "$work/prefix"
    ;;
  package)
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >/dev/null
    debs=("$work"/package/*.deb)
    [[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
    deb=${debs[0]}
    [[ $(dpkg-deb -f "$deb" Package) == velt ]] || fail "the package is not named velt"
    depends=$(dpkg-deb -f "$deb" Depends)
    # The libraries the programs link, each with the package that holds it.
    for library in libqt6widgets6 libqt6gui6 libqt6core6 libopencv-videoio406 \
      libopencv-imgproc406 libopencv-core406 libre2-9 libstdc++6 libc6; do
      [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
        fail "Depends does not name $library: $depends"
    done
    [[ $(dpkg-deb -f "$deb" Maintainer) == *"<"*"@"*">" ]] ||
      fail "the Maintainer has no e-mail address: $(dpkg-deb -f "$deb" Maintainer)"
    dpkg-deb -f "$deb" Description | grep -q velt-analyze ||
      fail "the description does not name velt-analyze"
    # What Debian's own checker finds wrong with the package: no error.
    command -v lintian >/dev/null || fail "lintian is missing (scripts/setup.sh installs it)"
    lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || true
    if grep -q '^E: ' "$work/lintian.log"; then
      grep '^E: ' "$work/lintian.log" >&2
      fail "lintian reports errors"
    fi
    dpkg-deb -x "$deb" "$work/root"
    for program in "$work"/root/usr/bin/*; do
      file "$program" | grep -q ', stripped' || fail "$program is not stripped"
    done
    check_layout "$work/root/usr"
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "OK: $mode"
