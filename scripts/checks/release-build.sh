#!/usr/bin/env bash
# Builds the game as a player does (scripts/run-game.sh: optimised, without the tests), with warnings as
# errors, in BUILD_FOLDER/checks/release/. The test build is compiled with other optimisations and the
# sanitizers, so the compiler's analyses differ: a warning of the player's build shows only here.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
source "$here/scripts/lib/release_build.sh"
# The build only lives below the folder, so a folder that does not exist yet is made.
[ -z "${1:-}" ] || mkdir -p "$1"
check_start "$@"

folder="$build/checks/release"
generator=()
if [ ! -e "$folder/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
build_release "$folder" "${generator[@]}" -DVANTORRA_WERROR=ON
echo "release-build.sh: the player's build compiled without a warning"
