#!/usr/bin/env bash
# Installs the Debian 12 packages Vantorra needs, by group:
#   game   what the built game loads when it runs (its shared libraries and Mesa's OpenGL drivers)
#   build  what configuring and compiling the game, the examples and the content tools needs
#   tests  the test suites, the end-to-end checks, fuzzing, benchmarks, the compiler cache and the
#          sound generator's encoder
# Usage: install-deps.sh [game] [build] [tests]; with no group it installs all three (what CI runs).
# Safe to run again: when everything is present it only checks and exits.
set -euo pipefail

game_packages=(
  libbullet3.24 libglew2.2 libopenal1 libcurl4 libx11-6 libopengl0 libgl1 libglx-mesa0 libgl1-mesa-dri libstb0
  libsdl2-2.0-0
)
build_packages=(
  build-essential cmake pkg-config
  libbullet-dev libglew-dev libimgui-dev nlohmann-json3-dev libstb-dev libopenal-dev
  libcurl4-openssl-dev libx11-dev libxtst-dev libgl-dev zlib1g-dev libsdl2-dev
)
# ccache, ninja and lld: CI's compiler cache, generator and linker; xvfb, xauth, imagemagick and python3:
# the private X server, screenshots and the scripts that drive the checks; clang and its runtime:
# libFuzzer; openssl: the test certificate of the HTTPS tests; vorbis-tools: oggenc, which the sound
# generator and the audio tests call; openbox: the window manager of the check of a managed window;
# xdotool: destroys the game's window from outside in the check of the desktop's endings; desktop-file-utils,
# appstream, lintian, dpkg-dev, fonts-courier-prime and x11-utils (xprop): the install check validates the
# installed desktop entry and metainfo, builds the Debian packages (the data package's font is Debian's
# Courier Prime) and reads the window's properties.
tests_packages=(
  ccache ninja-build lld
  xvfb xauth imagemagick python3 libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev openssl vorbis-tools openbox xdotool
  desktop-file-utils appstream lintian dpkg-dev fonts-courier-prime x11-utils
)

groups=("$@")
if [ ${#groups[@]} -eq 0 ]; then groups=(game build tests); fi

packages=()
for group in "${groups[@]}"; do
  case "$group" in
    game) packages+=("${game_packages[@]}") ;;
    build) packages+=("${build_packages[@]}") ;;
    tests) packages+=("${tests_packages[@]}") ;;
    *)
      echo "install-deps: unknown group \"$group\" (use game, build or tests)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present (${groups[*]})"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
