#!/usr/bin/env bash
# Runs the 3D example in a private X server without a window manager. Once its scene has drawn, a
# screenshot must show the sky (blue above), a sun-lit box face, ground in a box's shadow darker than
# ground in the open, and the interface's line of text (white strokes in its box). Sent SIGUSR1 once that
# picture is taken, the example rebuilds its window as a settings change does: every shader program is built
# again (the log repeats "gvn info: Reloading Shader Program:") and the new window must show the same
# picture. Finally the window is closed with a WM_DELETE_WINDOW client message and the example must end by
# itself, status 0.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
check_start "$@"

program="$build/examples/scene3d_example"
source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$program")"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program="$1"; here="$2"; work="$3"; preload="$4"
source "$here/scripts/lib/hang_limit.sh"
cd "$work"
# The example finds the game's particle sheet (its smoke) in the working folder.
ln -s "$here/data" data
env LD_PRELOAD="$preload" "$program" --rebuild > example.log 2>&1 &
pid=$!

fail() {
  echo "scene3d-example: $*" >&2
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "---- example output (last lines)" >&2; tail -n 60 example.log >&2
  exit 1
}

wait_for_line() { # text
  for _ in $(seq 1 "$hang_tenths"); do
    grep -q "scene3d_example: $1" example.log && return 0
    kill -0 "$pid" 2>/dev/null || fail "the example ended before '$1'"
    sleep 0.1
  done
  fail "the example never said '$1'"
}

window_geometry() {
  python3 "$here/scripts/checks/game_window.py" find || fail "no window takes WM_DELETE_WINDOW"
}

# rgb of pixel (x, y) of a screenshot as "r g b"
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}
probe() { # screenshot name -> "r g b" at the probe's window position
  local line x y
  line="$(grep -o "probe $2 [0-9-]* [0-9-]*" example.log | tail -n 1)" || fail "no probe '$2'"
  x="$(awk '{ print $(NF-1) }' <<< "$line")"; y="$(awk '{ print $NF }' <<< "$line")"
  pixel "$1" $((wx + x)) $((wy + y))
}
brightness() { awk '{ print $1 + $2 + $3 }' <<< "$1"; }

check_picture() { # screenshot
  local sky lit shadowed open
  sky="$(probe "$1" sky)"; lit="$(probe "$1" "lit face")"
  shadowed="$(probe "$1" "shadowed ground")"; open="$(probe "$1" "lit ground")"
  echo "scene3d-example: $1: sky rgb($sky), lit face rgb($lit), shadowed ground rgb($shadowed), lit ground rgb($open)"
  read -r r g b <<< "$sky"
  [ "$b" -gt "$r" ] && [ "$b" -gt 120 ] || fail "$1: the sky is not blue: rgb($sky)"
  read -r r g b <<< "$lit"
  # The tall box is red; its top faces the sun.
  [ "$r" -gt 150 ] && [ "$r" -gt $((g + 40)) ] && [ "$r" -gt $((b + 40)) ] || fail "$1: the lit face is not lit red: rgb($lit)"
  read -r r g b <<< "$open"
  [ "$g" -gt "$r" ] && [ "$g" -gt "$b" ] || fail "$1: the ground is not green: rgb($open)"
  [ "$(brightness "$shadowed")" -lt $(( $(brightness "$open") * 3 / 4 )) ] ||
    fail "$1: the ground in the shadow (rgb($shadowed)) is not darker than in the open (rgb($open))"
  # The text is white: some pixel in its box is nearly white, which neither the sky nor the ground is.
  read -r left top right bottom <<< "$(grep -o 'text-box [0-9 -]*' example.log | tail -n 1 | cut -d' ' -f2-)"
  local whitest
  whitest="$(convert "$1" -crop "$((right - left))x$((bottom - top))+$((wx + left))+$((wy + top))" -colorspace gray \
    -format "%[fx:int(255*minima.r)] %[fx:int(255*maxima.r)]" info:)"
  echo "scene3d-example: $1: text box grey range $whitest"
  read -r darkest lightest <<< "$whitest"
  [ "$lightest" -ge 245 ] || fail "$1: no white text stroke in the text box"
}

wait_for_line ready
read -r wx wy width height <<< "$(window_geometry)"
[ "$width" = 1280 ] && [ "$height" = 720 ] || fail "window is ${width}x${height}, expected 1280x720"
import -window root before.png
check_picture before.png
programs_before="$(grep -c "gvn info: Reloading Shader Program:" example.log || true)"

# The picture of the first window is taken: now the example rebuilds it.
kill -USR1 "$pid"
wait_for_line rebuilt
read -r wx wy width height <<< "$(window_geometry)"
import -window root after.png
check_picture after.png
programs_after="$(grep -c "gvn info: Reloading Shader Program:" example.log || true)"
[ "$programs_after" -gt "$programs_before" ] || fail "the rebuild built no shader program again"
# The same picture: almost every pixel of the window within a small tolerance (the smoke moves).
convert before.png -crop "1280x720+$wx+$wy" +repage before-window.png
convert after.png -crop "1280x720+$wx+$wy" +repage after-window.png
differing="$(compare -metric AE -fuzz 6% before-window.png after-window.png null: 2>&1 || true)"
echo "scene3d-example: pixels that differ after the rebuild: $differing of $((1280 * 720))"
[ "${differing%%.*}" -lt $((1280 * 720 / 50)) ] || fail "the rebuilt window shows another picture"

python3 "$here/scripts/checks/game_window.py" close || fail "could not send WM_DELETE_WINDOW"
for _ in $(seq 1 "$hang_tenths"); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the example did not close after WM_DELETE_WINDOW"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the example ended with status $status"
grep -q "scene3d_example: closed" example.log || fail "the example did not end its loop"
echo "scene3d-example: closed cleanly after the rebuild"
INSIDE

timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -screen 0 1296x736x24 -- bash "$work/inside.sh" "$program" "$here" "$work" "$preload"
