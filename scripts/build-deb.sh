#!/usr/bin/env bash
# Builds the game's Debian package, as Debian lays out a game: the program in /usr/games, its content in
# /usr/share/games/vantorra (with the marker naming the version), the desktop entry, AppStream metainfo,
# icons, manual page and copyright under /usr/share. It is compiled with Debian's compiler and linker flags
# (dpkg-buildflags: hardening, -O2) and linked by the system's default linker, and its dependencies are
# computed from the libraries the program links (dpkg-shlibdeps, through CPack). Every file carries the time
# of the last commit (SOURCE_DATE_EPOCH, unless set), so the same source gives the same bytes. Needs the
# game and build package groups, which it installs.
# Usage: build-deb.sh [BUILD_FOLDER [CMAKE_OPTION...]]   (default build/deb); the last line it prints is the
# package's path. CMake options given after the folder come after the script's own and override them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deb_package.sh

if [ "${VANTORRA_SKIP_DEPS:-}" != 1 ]; then
  bash scripts/install-deps.sh game build
fi
build="${1:-build/deb}"
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(source_date .)}"
export SOURCE_DATE_EPOCH

# Debian's flags with every hardening option give the optimisation; NDEBUG as in any release build of the
# game.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { echo "$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get "$1")"; }
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTORRA_TESTS=OFF -DVANTORRA_LLD=OFF \
  "-DCMAKE_CXX_FLAGS=$(flags CXXFLAGS)" "-DCMAKE_C_FLAGS=$(flags CFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG \
  "${deb_layout_options[@]}" "${@:2}"
cmake --build "$build" -j"$(nproc)" --target vantorra
package_deb "$build"
