#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing VELT need;
# with --run only those that building and running the program need (what
# scripts/run.sh asks for). Each package is installed only when it is missing;
# apt-get update runs first only when something has to be installed. Installing
# needs root: as another user the command goes through sudo, and without sudo
# it says what to run.
set -euo pipefail

# Building and running.
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n
  libopencv-dev
  libre2-dev
)
if [[ ${1:-} != --run ]]; then
  # Testing, the benchmarks, a screen for machines without one, a browser
  # for the study report's page, the manual pages and checking the Debian
  # package.
  packages+=(
    clang-format
    libgtest-dev libbenchmark-dev
    xvfb xauth
    chromium
    help2man
    dpkg-dev file desktop-file-utils lintian
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
      cat >&2 <<END
These Debian packages are missing: ${missing[*]}
Installing them needs root, and sudo is not installed. Either install them as
root (su asks for the root password), then run this command again:

    su - -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'

or install sudo and give yourself the right to use it, then log in again:

    su - -c 'apt-get update && apt-get install -y sudo && adduser $(id -un) sudo'
END
      exit 1
    fi
    sudo_cmd=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
