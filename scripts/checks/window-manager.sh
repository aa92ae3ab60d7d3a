#!/usr/bin/env bash
# The game under a window manager (openbox) that gives its window another size than asked: the settings ask for
# a window as large as the screen, and the manager makes it smaller to fit its title bar and border. The game
# must draw its whole picture at the size the window has: the title, the name prompt and a race are played,
# and their screenshots must show what a window opened at that size from the start (a second run, without a
# window manager) shows: the title's picture, a race that fills the window to its edges, and the HUD inside
# the window. The window is closed with the manager's close message; the game must end cleanly and keep the
# size the player asked for in its settings. The screenshots are kept in BUILD_FOLDER/checks/window-manager/.
set -euo pipefail
check_name=window-manager
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
check_start "$@"
shots="$build/checks/window-manager"
rm -rf "$shots"
mkdir -p "$shots"
command -v openbox > /dev/null || { echo "$check_name: openbox is not installed (scripts/install-deps.sh tests)" >&2; exit 1; }

game="$build/source/vantorra"
source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$game")"

# A small screen keeps the frames short under the sanitizers; the window asks for all of it.
width=640
height=360

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
check_name="$1"; game="$2"; here="$3"; work="$4"; preload="$5"; shots="$6"; width="$7"; height="$8"
source "$here/scripts/lib/game_session.sh"
top="$work"
manager_pid=""
stop_manager() {
  if [ -n "$manager_pid" ]; then
    kill "$manager_pid" 2>/dev/null || true
    wait "$manager_pid" 2>/dev/null || true
    manager_pid=""
  fi
}
trap stop_manager EXIT

# The window manager with its own default configuration, not the user's.
mkdir -p "$top/manager"
XDG_CONFIG_HOME="$top/manager" openbox --sm-disable > "$top/openbox.log" 2>&1 &
manager_pid=$!
python3 "$here/scripts/checks/managed_window.py" wait-manager || fail "openbox did not come up"

work="$top/managed"
mkdir -p "$work/run"
echo "{ \"window_width\": $width, \"window_height\": $height, \"show_shadows\": false }" > "$work/run/user_settings.cfg"
start_game
python3 "$here/scripts/checks/managed_window.py" play "$shots/managed" tessaly "$width" "$height" given \
  | tee "$top/managed.txt" || fail "the game under the window manager did not go as a player expects"
stop_game
python3 - "$work/run/user_settings.cfg" "$width" "$height" <<'PY' || fail "the settings do not keep the size asked for"
import json, sys
settings = json.load(open(sys.argv[1]))
size = (settings.get("window_width"), settings.get("window_height"))
print("window-manager: the settings saved at shut-down keep the window at %s x %s" % size)
if size != (int(sys.argv[2]), int(sys.argv[3])):
    sys.exit("expected the %s x %s asked for, not the size the window manager gave" % (sys.argv[2], sys.argv[3]))
PY
stop_manager

# The same size from the start, without a window manager.
read -r _ given_width given_height < <(grep '^window ' "$top/managed.txt")
work="$top/reference"
mkdir -p "$work/run"
echo "{ \"window_width\": $given_width, \"window_height\": $given_height, \"window_position_x\": 0,
  \"window_position_y\": 0, \"show_shadows\": false }" > "$work/run/user_settings.cfg"
start_game
python3 "$here/scripts/checks/managed_window.py" play "$shots/reference" tessaly "$given_width" "$given_height" \
  asked || fail "the game in a window opened at ${given_width} x ${given_height} did not go as a player expects"
stop_game

python3 "$here/scripts/checks/managed_window.py" compare "$shots/managed" "$shots/reference" \
  || fail "the window the manager sized is not drawn as one opened at that size"
echo "$check_name: a window made ${given_width} x ${given_height} by the window manager is drawn whole at that size"
INSIDE

timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -screen 0 "${width}x${height}x24" -- \
  bash "$work/inside.sh" "$check_name" "$game" "$here" "$work" "$preload" "$shots" "$width" "$height"
echo "window-manager: screenshots in $shots"
