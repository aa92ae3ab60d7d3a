#!/usr/bin/env bash
# The player's build and the Debian package, from a read-only copy of the source, in
# BUILD_FOLDER/checks/release/:
#  build      the game built as a player builds it (scripts/run-game.sh: optimised, without the tests) with
#             warnings as errors and each file compiled alone (not in units), so that a missing include or
#             a name only a unit reaches fails, as does a warning only this build's optimiser finds; the
#             copy (the files git tracks, or all of a tree outside git) may not be written to, and nothing
#             in it may change;
#  package    the Debian package made from that build's objects (configured in Debian's layout, which only
#             the program's entry is compiled with): the files of an install in Debian's layout, computed
#             dependencies, SDL2's runtime package among them and libcurl4 among its recommendations;
#             lintian finds no error and no warning;
#  same bytes the program linked and the package made again, into another folder, give the same bytes.
set -euo pipefail
check_name=release-build
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
# The build only lives below the folder, so a folder that does not exist yet is made.
[ -z "${1:-}" ] || mkdir -p "$1"
check_start "$@"
source "$here/scripts/lib/install_check.sh"
source "$here/scripts/lib/deb_package.sh"
for tool in lintian dpkg-deb cpack; do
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
SOURCE_DATE_EPOCH="$(source_date "$here")"
export SOURCE_DATE_EPOCH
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
configure_release "$folder/build" "${generator[@]}" -DVANTORRA_WERROR=ON -DVANTORRA_UNITY_BUILD=OFF -DVANTORRA_LLD=OFF \
  "${deb_layout_options[@]}"
# Said before the long build.
unchanged_source "configuring"
cmake --build "$folder/build" -j"$(nproc)" --target vantorra
unchanged_source "building"
echo "$check_name: the player's build compiled without a warning, each file alone, from a read-only source it left alone"

# ---- package ----
deb="$(package_deb "$folder/build" 2> "$work/cpack.log")" || { cat "$work/cpack.log"; fail "cpack failed"; }
package_problems "$deb" "$(sed -n 's/^VANTORRA_SDL_GAMEPADS:[A-Z]*=//p' "$folder/build/CMakeCache.txt")" ||
  fail "the package is not as expected"
lintian_problems "$deb" || fail "lintian found errors or warnings in $(basename "$deb")"
echo "$check_name: $(basename "$deb"): the files of an install in Debian's layout, computed dependencies, lintian clean"

# ---- the same bytes again ----
mkdir -p "$work/first"
mv "$deb" "$work/first/"
rm -f "$folder/build/source/vantorra" "$folder/build/install-files/"*.gz
cmake --build "$folder/build" --target vantorra > "$work/relink.log" || { cat "$work/relink.log"; fail "the relink failed"; }
again="$(package_deb "$folder/build" 2> "$work/cpack-again.log")" || { cat "$work/cpack-again.log"; fail "cpack failed"; }
if ! cmp "$work/first/$(basename "$deb")" "$again"; then
  diff <(dpkg-deb -c "$work/first/$(basename "$deb")") <(dpkg-deb -c "$again") | head -n 10 || true
  fail "the package made again differs from the first"
fi
echo "$check_name: the program linked and the package made again gave the same bytes"
