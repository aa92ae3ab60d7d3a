#!/usr/bin/env bash
# The pad check (pad-race.sh) with a pad the mapping database does not know, never bound in Setup: moving
# with its hat and choosing with button 0, it sees the Controls tab, enters the name and drives track 1 on
# the raw defaults (button 5 the throttle, the first stick steering) until the race clock runs, pauses with
# button 11 and leaves through the pause overlay's Exit, Setup and the title's Exit.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
PAD_LAYOUTS=raw-defaults PAD_RACE_CHECK_NAME=pad-race-unknown exec bash "$here/scripts/checks/pad-race.sh" "$@"
