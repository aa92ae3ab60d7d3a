#!/usr/bin/env bash
# Installs every Debian package Vantorra needs to build, run and test.
# Safe to run again: when everything is present it only checks and exits.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache git ninja-build lld
  libbullet-dev libglew-dev libimgui-dev nlohmann-json3-dev libstb-dev libopenal-dev
  libcurl4-openssl-dev libx11-dev libxtst-dev libgl-dev zlib1g-dev
  xvfb xauth libgl1-mesa-dri libglx-mesa0 mesa-utils x11-apps imagemagick
  fonts-dejavu-core libgtest-dev python3 vorbis-tools
  clang libclang-rt-14-dev openssl
  libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
