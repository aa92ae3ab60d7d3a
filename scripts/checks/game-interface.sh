#!/usr/bin/env bash
# Runs the game interface example in a private X server, one page at a time, plays the user with real
# X events (XTest) and joystick events written into a named pipe, saves screenshots into
# BUILD_FOLDER/screenshots/game-interface/ and checks chosen pixels:
#   widgets  the focused button is blue where the normal one is orange; Down moves the focus
#   hud      the gold time's text stands where the layout puts it in a 1280 x 720 window; after H and
#            the 500 ms slide the trophy rows and the title have left the screen, and S brings them back
#   icons    key caps first, gamepad buttons after a pad button, key caps again after a letter key
#   settings each of the four tabs (E moves on), the panel behind them; Escape leaves and saves
#   levels   the level buttons in every progress state; Right moves the selection, the locked tracks
#            stay out of reach
#   information  the leaderboard tabs and rows; Right and Left switch the mode
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
check_start "$@"

shots="$build/screenshots/game-interface"
mkdir -p "$shots"

program="$build/examples/game_interface_example"
source "$here/scripts/lib/driver_preload.sh"
lock="$build/checks/frame_lock.so"
[ -e "$lock" ] || { echo "game-interface: no $lock (build the frame_lock target)" >&2; exit 1; }
# The frame lock records the example's frames (scripts/lib/frame_record.sh), which the inputs and the
# screenshots wait for.
preload="$(with_frame_lock "$(driver_preload "$program")" "$lock")"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program="$1"; here="$2"; work="$3"; preload="$4"; shots="$5"; page="$6"
source "$here/scripts/lib/hang_limit.sh"
source "$here/scripts/lib/frame_record.sh"
# The example reads the repository's data folder and writes its own files into the scratch folder.
cd "$work"
[ -e data ] || ln -s "$here/data" data
log="$work/$page.log"
joysticks="$work/$page-js"
mkfifo "${joysticks}0"
# Held open for writing from the start, so the example's reading end never sees the pad unplugged.
exec 7<>"${joysticks}0"
# The settings the example reads and writes stay in the scratch folder.
export XDG_CONFIG_HOME="$work/config"
frames="$work/$page-frames"
: > "$frames"
env LD_PRELOAD="$preload" FRAME_LOCK_TIMES="$frames" "$program" "$page" --joysticks "$joysticks" \
  > "$log" 2>&1 &
pid=$!
user() { python3 "$here/scripts/checks/xtest_input.py" "$@"; }
pixels() { python3 "$here/scripts/checks/screen_pixels.py" "$work/shot.ppm" "$wx" "$wy" "$@"; }

fail() {
  echo "game-interface ($page): $*" >&2
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "---- example output" >&2; cat "$log" >&2
  exit 1
}

geometry=""
for _ in $(seq 1 "$hang_tenths"); do
  if geometry="$(python3 "$here/scripts/checks/game_window.py" find)"; then break; fi
  kill -0 "$pid" 2>/dev/null || fail "the example ended before its window appeared"
  sleep 0.1
done
[ -n "$geometry" ] || fail "no window appeared"
read -r wx wy width height <<< "$geometry"
[ "$width" = 1280 ] && [ "$height" = 720 ] || fail "window is ${width}x${height}, expected 1280x720"
for _ in $(seq 1 "$hang_tenths"); do
  grep -q "game_interface_example: ready" "$log" && break
  kill -0 "$pid" 2>/dev/null || fail "the example ended before it was ready"
  sleep 0.1
done
grep -q "game_interface_example: ready" "$log" || fail "the example never became ready"
# Key events go to the window under the pointer; it rests where nothing reacts to it.
user move $((wx + 1270)) $((wy + 710))

shoot() {
  import -window root "$work/shot.ppm"
  python3 - "$work/shot.ppm" "$wx" "$wy" "$shots/$1.png" <<'PY'
import subprocess, sys
shot, ox, oy, out = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
subprocess.run(["convert", shot, "-crop", "1280x720+%s+%s" % (ox, oy), "+repage", out], check=True)
PY
}
# Waits until the log has the line COUNT times (default once), while the example runs (up to the hang
# limit).
await_line() {
  local count="${2:-1}"
  for _ in $(seq 1 "$hang_tenths"); do
    [ "$(grep -c "$1" "$log")" -ge "$count" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Two frames shown from now (see scripts/lib/frame_record.sh); the example tells of a change in the update
# before it draws the frame.
shown() {
  await_frames "$frames" "$pid" $(($(frames_shown "$frames") + 2)) ||
    fail "the example stopped drawing frames"
}
# Screenshot NAME of a frame drawn after the log has the line (COUNT times).
shoot_after() {
  await_line "$1" "${3:-1}" || fail "no \"$1\" in the log"
  shown
  shoot "$2"
}
# A key held until a frame has read it down, then let go until a frame has read it up.
tap() {
  user key "$1" down frames "$frames" "$pid" 2 key "$1" up frames "$frames" "$pid" 2 ||
    fail "the example stopped drawing frames"
}
# The same with gamepad button N: 8-byte joystick events (time, value, type 1, number).
pad_tap() {
  local number
  number="$(printf '\\x%02x' "$1")"
  printf "\\x00\\x00\\x00\\x00\\x01\\x00\\x01$number" >&7
  shown
  printf "\\x00\\x00\\x00\\x00\\x00\\x00\\x01$number" >&7
  shown
}
orange_ish() { local r g b; IFS=, read -r r g b <<< "$1"; [ "$r" -gt 200 ] && [ "$b" -lt 120 ]; }
blue_ish() { local r g b; IFS=, read -r r g b <<< "$1"; [ "$b" -gt 200 ] && [ "$r" -lt 150 ]; }

case "$page" in
widgets)
  shoot_after "game_interface_example: ready" widgets-focus-row0
  # Design (52, 153) and (528, 153) scaled by 2/3: the Normal and the Focused column's buttons.
  read -r normal focused <<< "$(pixels 34,102 352,102)"
  orange_ish "$normal" || fail "the normal button is not orange: rgb($normal)"
  blue_ish "$focused" || fail "the focused button is not blue: rgb($focused)"
  echo "game-interface: normal button rgb($normal), focused button rgb($focused)"
  tap Down
  shoot_after "focused row 1" widgets-focus-row1
  read -r focused <<< "$(pixels 352,102)"
  orange_ish "$focused" || fail "the button kept its focus colour after Down: rgb($focused)"
  for row in 2 3 4; do
    tap Down
    shoot_after "focused row $row" "widgets-focus-row$row"
  done
  ;;
hud)
  # The displays stand in place from the start and tell it.
  await_line "gold time" || fail "the HUD never laid itself out"
  shoot_after "trophies at 0,0 title at 0,0" hud-shown
  read -r gold_width gold_x gold_y <<< "$(sed -n 's/.*gold time "0:16.000" width \([0-9]*\) at \([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' "$log")"
  [ -n "$gold_width" ] || fail "the gold time is not 0:16.000"
  # Every time is equally wide; the block ends 50 pixels inside the right edge, 10 right of the icons,
  # and the gold row is centred 16 + 120 pixels down.
  [ "$gold_x" = $((1280 - 50 - gold_width)) ] || fail "gold time at x $gold_x, expected $((1280 - 50 - gold_width))"
  [ "$gold_y" = 136 ] || fail "gold time at y $gold_y, expected 136"
  background="52,73,94"
  text="$(pixels --differ "$gold_x,$((gold_y - 12)),$gold_width,24" "$background")"
  [ "$text" -gt 40 ] || fail "no text where the gold time belongs ($text pixels)"
  icon="$(pixels --differ "$((gold_x - 20 - 32)),$((gold_y - 14)),28,28" "$background")"
  [ "$icon" -gt 100 ] || fail "no trophy left of the gold time ($icon pixels)"
  title="$(pixels --differ "440,80,400,50" "$background")"
  [ "$title" -gt 200 ] || fail "no track title at the top centre ($title pixels)"
  echo "game-interface: gold time at ($gold_x, $gold_y), $text text pixels, $icon icon pixels, $title title pixels"
  tap h
  # Told when the slide has ended, 500 ms of the example's time after H.
  shoot_after "trophies at 500,0 title at 0,-500" hud-hidden
  gone="$(pixels --differ "$((gold_x - 60)),100,$((gold_width + 60)),110" "$background")"
  [ "$gone" = 0 ] || fail "the trophy rows are still on screen ($gone pixels)"
  # The window's outermost pixel rows and columns are left out: the X server may show the border there.
  title="$(pixels --differ "2,2,1276,198" "$background")"
  [ "$title" = 0 ] || fail "the title is still on screen ($title pixels)"
  tap s
  shoot_after "trophies at 0,0 title at 0,0" hud-back 2
  text="$(pixels --differ "$gold_x,$((gold_y - 12)),$gold_width,24" "$background")"
  [ "$text" -gt 40 ] || fail "the gold time did not come back ($text pixels)"
  echo "game-interface: the displays slid out by 500 pixels and back"
  ;;
icons)
  shoot_after "game_interface_example: ready" icons-keyboard
  # The Escape cap at design (200, 300): white; after the pipe pad (a pad the mapping database does not
  # know) its back button there: "Button 11", dark.
  read -r esc <<< "$(pixels 133,200)"
  pad_tap 2
  shoot_after "device gamepad" icons-gamepad
  read -r pad <<< "$(pixels 133,200)"
  [ "$esc" != "$pad" ] || fail "the Escape icon did not change: rgb($esc)"
  tap q
  shoot_after "device keyboard" icons-keyboard-again
  read -r again <<< "$(pixels 133,200)"
  [ "$again" = "$esc" ] || fail "the key cap did not come back: rgb($again), was rgb($esc)"
  echo "game-interface: Escape icon rgb($esc) on the keyboard, rgb($pad) on the gamepad"
  ;;
settings)
  shoot_after "settings tab 0" settings-gameplay
  # The panel's middle (design 960, 700): the panel colour, not the background.
  read -r panel <<< "$(pixels 640,466)"
  [ "$panel" != "52,73,94" ] || fail "no panel behind the settings"
  names=(gameplay graphics audio controls)
  for tab in 1 2 3; do
    tap e
    shoot_after "settings tab $tab" "settings-${names[$tab]}"
  done
  tap Escape
  await_line "settings closed" || fail "Escape did not close the settings"
  [ -s "$work/config/Quillmoss/VantorraDemo/user_settings.cfg" ] || fail "leaving did not write user_settings.cfg"
  echo "game-interface: four settings tabs shown; leaving wrote user_settings.cfg"
  ;;
levels)
  shoot_after "game_interface_example: ready" levels-track1
  for target in 2 3 4 5 6; do
    tap Right
    await_line "selected track $target" || fail "Right did not reach track $target"
  done
  shoot_after "selected track 6" levels-track6
  # Track 7 is locked: Right stays on track 6. The frames of the tap have read the key down and up.
  tap Right
  grep -q "selected track 7" "$log" && fail "Right moved onto the locked track 7"
  echo "game-interface: the level select moved over tracks 1 to 6 and stopped before the locked track 7"
  ;;
information)
  shoot_after "leaderboard rows grown" information-perfect-run
  tap Right
  shoot_after "mode best ever" information-best-ever
  tap Left
  await_line "mode perfect run" || fail "Left did not choose Perfect Run"
  echo "game-interface: Right and Left switched the leaderboard mode"
  ;;
esac

python3 "$here/scripts/checks/game_window.py" close || fail "could not send WM_DELETE_WINDOW"
for _ in $(seq 1 "$hang_tenths"); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the example did not close after WM_DELETE_WINDOW"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the example ended with status $status"
grep -q "game_interface_example: closed" "$log" || fail "the example did not close cleanly"
echo "game-interface: $page closed cleanly"
INSIDE

for page in ${PAGES:-widgets hud icons settings levels information}; do
  timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -screen 0 1296x736x24 -- bash "$work/inside.sh" "$program" "$here" "$work" "$preload" "$shots" "$page"
done
echo "game-interface: screenshots in $shots"
