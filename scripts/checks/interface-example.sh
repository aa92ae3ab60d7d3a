#!/usr/bin/env bash
# Runs the interface example in a private X server without a window manager and plays the user
# with real X events (XTest): the first button must show focused (orange) and the second normal
# (blue); after Down the focus colour must have moved to the second button; a click on the
# checkbox must clear its green checkmark. Screenshots of the X display are checked pixel by
# pixel. The window is then closed as a window manager would, and the example must end cleanly.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
check_start "$@"

program="$build/examples/interface_example"
source "$here/scripts/lib/driver_preload.sh"
lock="$build/checks/frame_lock.so"
[ -e "$lock" ] || { echo "interface-example: no $lock (build the frame_lock target)" >&2; exit 1; }
# The frame lock records the example's frames (scripts/lib/frame_record.sh), which the inputs wait for.
preload="$(with_frame_lock "$(driver_preload "$program")" "$lock")"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program="$1"; here="$2"; work="$3"; preload="$4"
source "$here/scripts/lib/hang_limit.sh"
cd "$work"
: > frames
env LD_PRELOAD="$preload" FRAME_LOCK_TIMES="$work/frames" "$program" > example.log 2>&1 &
pid=$!
user() { python3 "$here/scripts/checks/xtest_input.py" "$@"; }
# Each input is held for two frames of the example (scripts/lib/frame_record.sh): a frame has read it.
two_frames="frames $work/frames $pid 2"

fail() {
  echo "interface-example: $*" >&2
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "---- example output" >&2; cat example.log >&2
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

# The framework's logo shows first; the example says when its own scene has drawn a few frames.
for _ in $(seq 1 "$hang_tenths"); do
  grep -q "interface_example: ready" example.log && break
  kill -0 "$pid" 2>/dev/null || fail "the example ended before it was ready"
  sleep 0.1
done
grep -q "interface_example: ready" example.log || fail "the example never became ready"

# Takes a screenshot and reads the pixels the checks look at into start, options, check_box and
# check_mark ("r,g,b" each). Layout of the example's column in window pixels: buttons 300 x 60 at
# x 490, y 110 and 186; the 300 x 50 checkbox at y 262 with its check square on the left.
shoot() {
  import -window root shot.ppm
  read -r start options check_box check_mark <<< "$(python3 - "$wx" "$wy" <<'PY'
import sys
ox, oy = int(sys.argv[1]), int(sys.argv[2])
data = open("shot.ppm", "rb").read()
# Binary PPM: "P6", width, height and the maximum sample value, then the RGB samples row by row.
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace():
        at += 1
    end = at
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[at:end])
    at = end
width, maximum = int(fields[1]), int(fields[3])
at += 1
size = 1 if maximum < 256 else 2  # 16-bit samples are big-endian


def sample(x, y, channel):
    start = at + size * (3 * ((oy + y) * width + ox + x) + channel)
    return round(int.from_bytes(data[start:start + size], "big") * 255 / maximum)


points = [(500, 120), (500, 196), (492, 264), (515, 287)]
print(" ".join("%d,%d,%d" % tuple(sample(x, y, c) for c in range(3)) for x, y in points))
PY
)"
}
# True when the sampled "r,g,b" is within 3 of the colour on every channel.
near() {
  local r g b
  IFS=, read -r r g b <<< "$1"
  [ $((r - $2)) -le 3 ] && [ $(($2 - r)) -le 3 ] && [ $((g - $3)) -le 3 ] && [ $(($3 - g)) -le 3 ] &&
    [ $((b - $4)) -le 3 ] && [ $(($4 - b)) -le 3 ]
}
# Screenshots until the named sample has the colour (up to the hang limit).
await() {
  local name="$1"; shift
  for _ in $(seq 1 "$hang_tenths"); do
    shoot
    near "${!name}" "$@" && return 0
    sleep 0.1
  done
  return 1
}

orange="255 159 46"; blue="46 159 255"; green="0 255 0"; black="0 0 0"

# Key events go to the window under the pointer: it rests on an empty part of the window.
user move $((wx + 100)) $((wy + 650))
# shellcheck disable=SC2086
await start $orange || fail "the first button is not focused: rgb($start)"
# shellcheck disable=SC2086
near "$options" $blue || fail "the second button is not normal: rgb($options)"
# shellcheck disable=SC2086
near "$check_mark" $green || fail "the checkbox does not start checked: rgb($check_mark)"
echo "interface-example: start rgb($start), options rgb($options), checkmark rgb($check_mark)"

# shellcheck disable=SC2086
user key Down down $two_frames key Down up $two_frames || fail "the example stopped drawing frames"
# shellcheck disable=SC2086
await options $orange || fail "Down did not move the focus: options rgb($options)"
# shellcheck disable=SC2086
near "$start" $blue || fail "the first button kept its focus colour: rgb($start)"
echo "interface-example: after Down start rgb($start), options rgb($options)"

# Hovering focuses the checkbox; the press and release inside it toggle it.
# shellcheck disable=SC2086
user move $((wx + 640)) $((wy + 287)) $two_frames button 1 down $two_frames button 1 up $two_frames ||
  fail "the example stopped drawing frames"
# shellcheck disable=SC2086
await check_mark $black || fail "the click did not clear the checkmark: rgb($check_mark)"
# shellcheck disable=SC2086
near "$check_box" $orange || fail "the checkbox is not focused after the click: rgb($check_box)"
grep -q "interface_example: Sound unchecked" example.log || fail "the checkbox did not tell its handler"
echo "interface-example: after the click the checkbox rgb($check_box), checkmark rgb($check_mark)"

python3 "$here/scripts/checks/game_window.py" close || fail "could not send WM_DELETE_WINDOW"
for _ in $(seq 1 "$hang_tenths"); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the example did not close after WM_DELETE_WINDOW"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the example ended with status $status"
grep -q "interface_example: closed" example.log || fail "the example did not close cleanly"
echo "interface-example: closed cleanly"
INSIDE

timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -screen 0 1296x736x24 -- bash "$work/inside.sh" "$program" "$here" "$work" "$preload"
