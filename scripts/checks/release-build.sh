#!/usr/bin/env bash
# The player's build and the Debian packages, in BUILD_FOLDER/checks/release/:
#  build      from a read-only copy of the source, the game built as a player builds it (scripts/run-game.sh:
#             optimised, without the tests) with warnings as errors and each file compiled alone (not in
#             units), so that a missing include or a name only a unit reaches fails, as does a warning only
#             this build's optimiser finds; the copy (the files git tracks, or all of a tree outside git) may
#             not be written to, and nothing in it may change;
#  packages   the packages made by the README's command, scripts/build-deb.sh, in a copy of the source (a
#             clone of its commit with the work tree's changes; SOURCE_DATE_EPOCH left to the script):
#             vantorra and vantorra-data hold the files of an install in Debian's layout, split as Debian's
#             games split them, with computed dependencies, SDL2's runtime package among them and libcurl4
#             among the recommendations; lintian finds no error and no warning in either;
#  same bytes build-deb.sh run again from a copy in another folder, made under umask 002 (a group of one's own)
#             instead of 022, in another time zone and locale and later, gives the same bytes.
set -euo pipefail
check_name=release-build
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
# The build only lives below the folder, so a folder that does not exist yet is made.
[ -z "${1:-}" ] || mkdir -p "$1"
check_start "$@"
source "$here/scripts/lib/install_check.sh"
source "$here/scripts/lib/deb_package.sh"
for tool in lintian dpkg-deb dpkg-buildflags cpack; do
  command -v "$tool" > /dev/null || { echo "$check_name: $tool is not installed (scripts/install-deps.sh tests)" >&2; exit 1; }
done
fail() { echo "$check_name: $*" >&2; exit 1; }

# ---- the read-only copy ----
folder="$build/checks/release"
source_copy="$folder/source"
mkdir -p "$folder"
[ ! -e "$source_copy" ] || { chmod -R u+w "$source_copy" && rm -rf "$source_copy"; }
mkdir "$source_copy"
top="$(git -C "$here" rev-parse --show-toplevel 2> /dev/null)" || top=""
if [ -n "$top" ] && [ "$(cd "$top" && pwd -P)" = "$(cd "$here" && pwd -P)" ]; then
  (cd "$here" && git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -cf - 2> /dev/null) | tar -C "$source_copy" -xf -
else
  (cd "$here" && tar --exclude=./build --exclude='./build-*' -cf - .) | tar -C "$source_copy" -xf -
fi
listing() { (cd "$source_copy" && find . -printf '%p %y %s %T@ %m\n' | sort); }
chmod -R a-w "$source_copy"
listing > "$work/source-before.txt"

# ---- build ----
source "$source_copy/scripts/lib/release_build.sh"
generator=()
if [ ! -e "$folder/build/CMakeCache.txt" ] && command -v ninja > /dev/null 2>&1; then
  generator=(-G Ninja)
fi
unchanged_source() { # WHAT
  listing > "$work/source-after.txt"
  cmp -s "$work/source-before.txt" "$work/source-after.txt" ||
    fail "$1 changed the source: $(diff "$work/source-before.txt" "$work/source-after.txt" | head -n 10)"
}
configure_release "$folder/build" "${generator[@]}" -DVANTORRA_WERROR=ON -DVANTORRA_UNITY_BUILD=OFF -DVANTORRA_LLD=OFF
# Said before the long build.
unchanged_source "configuring"
cmake --build "$folder/build" -j"$(nproc)" --target vantorra
unchanged_source "building"
echo "$check_name: the player's build compiled without a warning, each file alone, from a read-only source it left alone"

# ---- packages ----
TZ=UTC LC_ALL=C packages_from_copy "$here" "$folder/deb" 022 > "$work/packages.txt" ||
  fail "scripts/build-deb.sh failed (its output: $folder/deb/build-deb.log)"
mapfile -t packages < "$work/packages.txt"
[ "${#packages[@]}" = 2 ] || fail "scripts/build-deb.sh did not name two packages: ${packages[*]}"
package_problems "${packages[@]}" "$(sed -n 's/^VANTORRA_SDL_GAMEPADS:[A-Z]*=//p' "$folder/deb/build/CMakeCache.txt")" ||
  fail "the packages are not as expected"
lintian_problems "${packages[@]}" || fail "lintian found errors or warnings in the packages"
echo "$check_name: $(basename "${packages[0]}") and $(basename "${packages[1]}") from scripts/build-deb.sh: the files of an" \
  "install in Debian's layout, split in two, computed dependencies, lintian clean"

# ---- the same bytes from another folder, umask, time zone and locale ----
TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 packages_from_copy "$here" "$work/elsewhere" 002 > "$work/again.txt" ||
  fail "scripts/build-deb.sh failed in another folder (its output: $work/elsewhere/build-deb.log)"
same_packages "$work/packages.txt" "$work/again.txt" ||
  fail "the packages made in another folder under umask 002 differ from the first"
echo "$check_name: scripts/build-deb.sh from another folder under umask 002, another time zone and locale gave the same bytes"
