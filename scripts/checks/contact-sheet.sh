#!/usr/bin/env bash
# Draws every sprite of the game's four sprite sheets into one window in a private X server and
# saves the screenshot as BUILD_FOLDER/contact_sheet.png, for a person to look at. The program
# loads the sheets as the game does and fails when one does not load or a sprite leaves its cell
# empty; an error report ends it too.
set -euo pipefail
build="${1:?usage: contact-sheet.sh BUILD_FOLDER}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/hang_limit.sh"
build="$(cd "$build" && pwd)"
source "$here/scripts/lib/sanitizer_env.sh"
export ALSOFT_DRIVERS=null

program="$build/source/contact_sheet"
screenshot="$build/contact_sheet.png"
rm -f "$screenshot"

source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$program")"

timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -screen 0 2560x1800x24 -- \
  env LD_PRELOAD="$preload" "$program" "$here" "$screenshot"
[ -s "$screenshot" ] || { echo "contact-sheet: no screenshot was written" >&2; exit 1; }
echo "contact-sheet: $screenshot"
