#!/usr/bin/env bash
# Plays the menus as a new player, with real key events in a private X server: the title, the settings and
# back, Race on a fresh profile (the name prompt offers the default name; a new one is typed), Done (the race
# opens), the pause overlay and its Exit to the title, and Exit. The typed name must be in saves/user.dat
# after that run. A second run on the same profile with track 1 marked finished goes from the title's Race to
# the island with the level select, the level information of track 1, back to the title and Exit. Both runs
# must end by themselves with "Clean shutdown." last in the log. The screenshots are kept in
# BUILD_FOLDER/checks/title-menus/.
set -euo pipefail
check_name=title-menus
build="${1:?usage: title-menus.sh BUILD_FOLDER}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$build" && pwd)"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export ALSOFT_DRIVERS=null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
shots="$build/checks/title-menus"
rm -rf "$shots"
mkdir -p "$shots"

game="$build/source/vantorra"
source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$game")"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
check_name="$1"; game="$2"; here="$3"; work="$4"; preload="$5"; shots="$6"
source "$here/scripts/lib/game_session.sh"
player() { python3 "$here/scripts/checks/play_game.py" "$@"; }
profile="$(user_folder)/saves/user.dat"

# Shadows off: they are most of a race or island frame in the software renderer, and the menus are what is
# checked here. A settings copy in the working folder is read before the user's own.
mkdir -p "$work/run"
echo '{ "show_shadows": false }' > "$work/run/user_settings.cfg"
start_game
player name "$shots/first-run" "$(user_folder)" tessaly || fail "the first run's menus did not go as a player expects"
stop_game
name="$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import game_player as g; p = g.read_profile(sys.argv[2]); print(p[0] if p else "")' "$here/scripts/checks" "$profile")"
[ "$name" = tessaly ] || fail "saves/user.dat holds the name \"$name\", expected tessaly"
echo "$check_name: the first run saved the name \"$name\""

python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import game_player as g; g.set_track_state(sys.argv[2], 1, 2)' \
  "$here/scripts/checks" "$profile"
start_game
player island "$shots/second-run" "$(user_folder)" || fail "the second run's menus did not go as a player expects"
stop_game
echo "$check_name: both runs closed cleanly"
INSIDE

timeout 1500 xvfb-run -a -s "-screen 0 1296x736x24" \
  bash "$work/inside.sh" "$check_name" "$game" "$here" "$work" "$preload" "$shots"
echo "title-menus: screenshots in $shots"
