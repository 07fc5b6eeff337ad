#!/usr/bin/env bash
# Installs what the project needs to build, test and run on Debian 12.
set -euo pipefail
PKGS=(cmake ninja-build g++ clang libclang-rt-14-dev clang-format-14 python3 pkg-config
      libsdl2-dev libx11-dev libepoxy-dev zlib1g-dev libpng-dev libfreetype-dev fonts-dejavu-core
      libgtest-dev libgmock-dev libbenchmark-dev
      libgl1-mesa-dri libegl-mesa0 libegl1 mesa-utils xvfb xauth x11-utils)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
