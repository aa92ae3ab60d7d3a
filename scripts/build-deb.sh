#!/usr/bin/env bash
# Builds the game's Debian packages as Debian ships a game: vantorra (the program in /usr/games, the desktop
# entry, AppStream metainfo, manual page and documents) and vantorra-data, on which it depends with the same
# version (the content in /usr/share/games/vantorra with the marker naming the version, and the icons;
# architecture all; Courier Prime from Debian's fonts-courier-prime). The program is compiled with Debian's
# compiler and linker flags (dpkg-buildflags: hardening, -O2) and linked by the system's default linker, and
# its dependencies are computed from the libraries it links (dpkg-shlibdeps, through CPack). Every file
# carries the time of the last commit (SOURCE_DATE_EPOCH, unless set), and the packages are made under umask
# 022, so the same commit gives the same bytes from any folder, under any umask, time zone and locale. Needs
# the game and build package groups, which it installs.
# Usage: build-deb.sh [BUILD_FOLDER [CMAKE_OPTION...]]   (default build/deb); the last two lines it prints are
# the packages' paths, the program's first. CMake options given after the folder come after the script's own
# and override them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deb_package.sh

if [ "${VANTORRA_SKIP_DEPS:-}" != 1 ]; then
  bash scripts/install-deps.sh game build
fi
build="${1:-build/deb}"
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(source_date .)}"
export SOURCE_DATE_EPOCH

# A compiler cache told to rewrite paths below a base folder (CI's is the clone) would rewrite the build's
# prefix maps too and leave the source's own path in the program: the bytes would depend on where the
# source lies. Without it the cache still serves a rebuild of the same folder.
unset CCACHE_BASEDIR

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
