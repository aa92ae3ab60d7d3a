#!/usr/bin/env bash
# Plays the game with gamepads alone, no key pressed: pads of the standard layout of an unnamed maker (Xbox
# pictures), of Sony's and of Nintendo's make (their pictures), and a pad the mapping database does not know
# (the hid-playstation numbering of an unknown maker: its hat moves, its first button chooses, its second
# backs out). PAD_LAYOUTS chooses among "standard playstation nintendo raw" (the default: all four) and
# "raw-defaults" (another unknown pad, left unbound: it races on the raw defaults); the first races.
# PAD_RACE_CHECK_NAME names the check (its screenshots' folder) for a sibling that runs it with other pads. The pads are
# virtual ones the game attaches from a named pipe (VANTORRA_TEST_GAMEPAD; scripts/checks/play_pad.py feeds
# it), one at a time in one game on a new profile: each binds the driving controls to its buttons in Setup >
# Controls and sees the name prompt; the first enters the name with the letter picker, races track 1 to the
# finish frame by frame (the keyboard recording of track 1 played on the pad's buttons, see key_race.py),
# then Restart, the pause overlay's Exit, Race again to the level select, the level information, Go Race!,
# the pause overlay's Settings and back, and Exit; each other pad then visits the level select; last the
# title's Setup and back, and Exit. Done, Restart and Go Race! are chosen with the choose button held into the
# race: the race clock must stand at 0:00.000 for 2 s of game time. The game must end by itself with
# "Clean shutdown." last in the log; saves/user.dat must hold the entered name and show track 1 finished,
# with its ghost; the settings must hold each pad's bindings after its Setup; the back button's pad picture
# must differ between the pads (pad_pictures.py). Screenshots are kept in BUILD_FOLDER/checks/pad-race/.
set -euo pipefail
check_name="${PAD_RACE_CHECK_NAME:-pad-race}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
check_start "$@"
shots="$build/checks/$check_name"
rm -rf "$shots"
mkdir -p "$shots"

game="$build/source/vantorra"
source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$game")"
lock="$build/checks/frame_lock.so"
[ -e "$lock" ] || { echo "$check_name: no $lock (build the frame_lock target)" >&2; exit 1; }
preload="$(with_frame_lock "$preload" "$lock")"

layouts=(${PAD_LAYOUTS:-standard playstation nintendo raw})
for layout in "${layouts[@]}"; do
  case "$layout" in
    standard | playstation | nintendo | raw | raw-defaults) ;;
    *) echo "$check_name: no pad layout $layout (standard, playstation, nintendo, raw, raw-defaults)" >&2; exit 2 ;;
  esac
done

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
check_name="$1"; game="$2"; here="$3"; work="$4"; preload="$5"; shots="$6"; name="$7"; shift 7
layouts=("$@")
mkdir -p "$work/run"
source "$here/scripts/lib/game_session.sh"
user="$(user_folder)"

# A small window without shadows keeps the frames short; SDL stays off udev: the pads are the game's own.
echo '{ "window_width": 640, "window_height": 360, "show_shadows": false }' > "$work/run/user_settings.cfg"
feed="$work/pad-feed"
mkfifo "$feed"
# Held open for writing from the start, so the game's reading end never sees the pipe closed.
exec 7<>"$feed"
export VANTORRA_TEST_GAMEPAD="$feed" SDL_JOYSTICK_DISABLE_UDEV=1
export FRAME_LOCK_SOCKET="$work/frame-lock"
start_game
python3 "$here/scripts/checks/play_pad.py" "$feed" "$shots" "$user" "$work/run/user_settings.cfg" "$name" \
  "$here/tests/fixtures/replays/demo_steady_state_driving_keys.rec" "${layouts[@]}" ||
  fail "the game did not go as a pad player expects"
stop_game

grep -q "Test gamepad feed" "$work/game.log" || fail "the game did not open the test pad's pipe"
[ "$(grep -c "Gamepad 0 connected" "$work/game.log")" -ge "${#layouts[@]}" ] ||
  fail "not every test pad connected"
python3 - "$here/scripts/checks" "$user/saves/user.dat" "$name" "${layouts[0]}" <<'PY' || fail "saves/user.dat does not show the race"
import sys
sys.path.insert(0, sys.argv[1])
import game_player
profile = game_player.read_profile(sys.argv[2])
if profile is None:
    sys.exit("no whole version 6 profile")
name, tracks = profile
(one, best), (two, _) = tracks[0], tracks[1]
print("pad-race: user.dat: name %s, track 1 state %d (best %d ms), track 2 state %d" % (name, one, best, two))
# A pad never bound drives on its defaults without racing the recording to the finish.
if sys.argv[4] == "raw-defaults":
    if name != sys.argv[3]:
        sys.exit("expected the name %s" % sys.argv[3])
elif name != sys.argv[3] or one < 2 or best == 0 or two < 1:
    sys.exit("expected the name %s, track 1 finished with a best time and track 2 unlocked" % sys.argv[3])
PY
[ "${layouts[0]}" = raw-defaults ] || [ -s "$user/ghosts/demo_steady_state_driving.rec" ] ||
  fail "no ghost of the pad's race"
python3 - "$work/run/user_settings.cfg" "${layouts[0]}" <<'PY' || fail "the pad bindings were not saved"
import json, sys
settings = json.load(open(sys.argv[1]))
expected = {"raw": ["j0_7", "j0_6", "j0_12", "j0_9"],
            "raw-defaults": ["pad_righttrigger", "pad_lefttrigger", "pad_leftx-", "pad_leftx+"],
            "nintendo": ["pad_dpdown", "pad_dpup", "pad_dpright", "pad_dpleft"]}.get(
    sys.argv[2], ["pad_dpup", "pad_dpdown", "pad_dpleft", "pad_dpright"])
saved = [settings.get("control_%s_pad" % control) for control in ("throttle", "brake", "steer_left", "steer_right")]
print("pad-race: the racing pad's bindings saved at the end: %s" % saved)
if saved != expected:
    sys.exit("expected %s" % expected)
PY
if [ "${layouts[0]}" = raw-defaults ]; then
  raced="track 1 driven on the raw defaults of the ${layouts[0]} pad"
else
  raced="track 1 raced to the finish on the ${layouts[0]} pad"
fi
echo "$check_name: ${layouts[*]} pads: the path played, $raced, the game closed cleanly"
INSIDE

timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -screen 0 1296x736x24 -- \
  bash "$work/inside.sh" "$check_name" "$game" "$here" "$work" "$preload" "$shots" "PAD" "${layouts[@]}"
echo "$check_name: screenshots in $shots"
# Pictures are compared between pads: a run with one pad has none to compare.
[ "${#layouts[@]}" -lt 2 ] || python3 "$here/scripts/checks/pad_pictures.py" "$shots" "${layouts[@]}"
