#!/usr/bin/env bash
# Runs the game as a player would, in a private X server without a window manager: while the
# logo shows, a screenshot must show something other than the clear colour in the middle of the
# window; then the window is closed with a WM_DELETE_WINDOW client message (as a window manager
# sends it) and the game must end by itself with status 0 and its closing log lines.
set -euo pipefail
build="${1:?usage: game-run.sh BUILD_FOLDER}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$build" && pwd)"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export ALSOFT_DRIVERS=null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

game="$build/source/vantorra"
source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$game")"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
game="$1"; here="$2"; work="$3"; preload="$4"
cd "$work"
# Only the game gets the preload, not the helper programs.
env LD_PRELOAD="$preload" "$game" > game.log 2>&1 &
pid=$!

fail() {
  echo "game-run: $*" >&2
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "---- game output" >&2; cat game.log >&2
  exit 1
}

geometry=""
for _ in $(seq 1 100); do
  if geometry="$(python3 "$here/scripts/checks/game_window.py" find)"; then break; fi
  kill -0 "$pid" 2>/dev/null || fail "the game ended before its window appeared"
  sleep 0.1
done
[ -n "$geometry" ] || fail "no game window appeared"
read -r x y width height <<< "$geometry"
[ "$width" = 1280 ] && [ "$height" = 720 ] || fail "window is ${width}x${height}, expected 1280x720"

pixel() { # x y of the screenshot as "r,g,b"
  convert shot.ppm -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}

# The logo shows for 2.5 s of simulated time from the first frame and starts fading after 2.15 s.
# Until the first frame is swapped the window shows its background, not the clear colour: a
# corner of the window in the clear colour tells that frames are being drawn. Screenshots are
# taken from the moment the window appears until one shows drawn frames with the logo.
cx=$((x + width / 2)); cy=$((y + height / 2))
centre=""
for _ in $(seq 1 15); do
  import -window root shot.ppm
  if [ "$(pixel $((x + 20)) $((y + 20)))" = "0,0,0" ]; then
    centre="$(pixel "$cx" "$cy")"
    [ "$centre" = "0,0,0" ] || break
  fi
  sleep 0.1
done
[ -n "$centre" ] || fail "the window never showed the clear colour in its corner"
echo "game-run: centre of the window while the logo shows: rgb($centre), 60 px above: rgb($(pixel "$cx" $((cy - 60))))"
[ "$centre" != "0,0,0" ] || fail "the centre of the window showed only the clear colour"

python3 "$here/scripts/checks/game_window.py" close || fail "could not send WM_DELETE_WINDOW"
status=0
for _ in $(seq 1 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game did not close after WM_DELETE_WINDOW"
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the game ended with status $status"
grep -q "Started: " game.log || fail "no start line in the log"
# The window's close stops the services: the audio thread is joined before the game ends.
grep -q "The audio thread has now joined." game.log || fail "the audio thread was not joined"
tail -n 3 game.log | grep -q "Clean shutdown." || fail "the log does not end with the clean shutdown line"
echo "game-run: closed cleanly; last log lines:"
tail -n 3 game.log
INSIDE

timeout 120 xvfb-run -a -s "-screen 0 1296x736x24" bash "$work/inside.sh" "$game" "$here" "$work" "$preload"
