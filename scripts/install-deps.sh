#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test Corvenax.
# Safe to run again; uses sudo when not run as root.
set -euo pipefail
packages=(
  build-essential g++ clang cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxext-dev libxfixes-dev zlib1g-dev libpng-dev
  xvfb xfonts-base x11-utils twm xfonts-75dpi
  python3 tcl8.6 lua5.4 strace
  ghostscript epstool
  sox
  libjpeg-turbo-progs netpbm python3-pil macutils hfsutils
  xdotool xclip x11-apps
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
