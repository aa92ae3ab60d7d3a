#!/usr/bin/env bash
# Plays the game as a new player, with real key events in a private X server: the title, the settings and
# back, Race on a fresh profile (the name prompt offers the default name and takes typing at once: it is
# cleared and a new one typed, no Enter first, with 30 ms presses while the frame lock holds the game to five
# frames a second), Enter in the box: the next frame shows the loading notice, then track 1 opens; the pause overlay and back (Escape both ways); track 1 raced with the keys of its keyboard recording
# (tests/fixtures/replays/demo_steady_state_driving_keys.rec) until the finish overlay shows; its Restart, and
# the pause overlay's Exit to the title; Race again, now to the island with the level select, the level
# information of track 1, back to the title; and Exit. The game must end by itself with "Clean shutdown."
# last in the log; saves/user.dat must hold the typed name and show track 1 finished (or better) with a best
# time and track 2 unlocked, the ghost ghosts/demo_steady_state_driving.rec must exist, and the settings saved
# at shut-down must keep the window's size. The screenshots are kept in BUILD_FOLDER/checks/title-race/.
#
# Under AddressSanitizer and the software renderer a frame takes tens of milliseconds and varies, so keys
# sent in real time reach the game a few steps early or late, and the car soon leaves the recorded line.
# From the opened race to the finish the game therefore runs frame by frame (BUILD_FOLDER/checks/
# frame_lock.so, preloaded; see scripts/checks/key_race.py): each frame is 50 ms of game time, and the keys
# sent before it are read in it. The game plays from a settings copy in its working folder: a 640 x 360
# window without shadows, for shorter frames.
set -euo pipefail
check_name=title-race
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
check_start "$@"
shots="$build/checks/title-race"
rm -rf "$shots"
mkdir -p "$shots"

game="$build/source/vantorra"
source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$game")"
lock="$build/checks/frame_lock.so"
[ -e "$lock" ] || { echo "$check_name: no $lock (build the frame_lock target)" >&2; exit 1; }
preload="$(with_frame_lock "$preload" "$lock")"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
check_name="$1"; game="$2"; here="$3"; work="$4"; preload="$5"; shots="$6"
source "$here/scripts/lib/game_session.sh"
user="$(user_folder)"

# A settings copy in the working folder is read before the user's own.
mkdir -p "$work/run"
echo '{ "window_width": 640, "window_height": 360, "show_shadows": false }' > "$work/run/user_settings.cfg"
export FRAME_LOCK_SOCKET="$work/frame-lock"
start_game
python3 "$here/scripts/checks/play_game.py" race "$shots" "$user" tessaly \
  "$here/tests/fixtures/replays/demo_steady_state_driving_keys.rec" || fail "the game did not go as a player expects"
stop_game

python3 - "$here/scripts/checks" "$user/saves/user.dat" <<'PY' || fail "saves/user.dat does not show the finished race"
import sys
sys.path.insert(0, sys.argv[1])
import game_player
profile = game_player.read_profile(sys.argv[2])
if profile is None:
    sys.exit("no whole version 6 profile")
name, tracks = profile
(one, best), (two, _) = tracks[0], tracks[1]
print("title-race: user.dat: name %s, track 1 %s (best %d ms), track 2 %s" %
      (name, game_player.STATES[one] if one < 7 else one, best, game_player.STATES[two] if two < 7 else two))
if name != "tessaly" or one < 2 or one > 6 or best == 0 or two != 1:
    sys.exit("expected the name tessaly, track 1 finished or better with a best time and track 2 unlocked")
PY
[ -s "$user/ghosts/demo_steady_state_driving.rec" ] || fail "no ghost ghosts/demo_steady_state_driving.rec"
echo "$check_name: track 1 finished, its ghost written, the game closed cleanly"
python3 - "$work/run/user_settings.cfg" <<'PY' || fail "the window's size was not saved as it was"
import json, sys
settings = json.load(open(sys.argv[1]))
size = (settings.get("window_width"), settings.get("window_height"))
print("title-race: the settings saved at shut-down keep the window at %s x %s" % size)
if size != (640, 360):
    sys.exit("expected the window's 640 x 360")
PY
INSIDE

timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -screen 0 1296x736x24 -- \
  bash "$work/inside.sh" "$check_name" "$game" "$here" "$work" "$preload" "$shots"
echo "title-race: screenshots in $shots"
