#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kelvorin need.
# As root the missing ones are installed; otherwise the one apt-get line is printed.
set -euo pipefail
packages=(
  cmake g++ make pkg-config dpkg-dev
  libncurses-dev libchafa-dev libglib2.0-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev fonts-dejavu-core libcairo2-dev
  clang libclang-rt-14-dev
  tmux hyperfine libmuparser-dev
  libgsl-dev
  xvfb xterm xdotool x11-apps netpbm
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi
