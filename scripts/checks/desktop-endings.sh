#!/usr/bin/env bash
# Ends the game the ways a desktop does during a race, each on an X server of its own, and requires that the
# game ends by itself, never by a signal, and keeps the player's files:
#  SIGTERM           (log-out, system shut-down, kill; SIGHUP, the terminal closed, shares its handler):
#                    status 0, "Clean shutdown." logged, the settings and the profile saved as at a normal exit;
#  window destroyed  another program destroys the game's window (xdotool windowclose): the same;
#  X server ended    the X server ends (the desktop logged out): status 1, the lost connection logged, the
#                    settings and the profile saved.
# The same endings while the game opens and shows its logos are GameDesktopEndings' (a CTest suite); here the
# race's world, sound and name entry are running when the desktop ends the game.
# The settings start as one hand-written line, which the game's own save never writes, with a small window
# without shadows that keeps the frames short under the sanitizers; the profile starts absent. A game still running a minute
# after the desktop ended it fails the check with what it waited for. DESKTOP_ENDINGS picks some of the
# endings ("SIGTERM window-destroyed x-server-ended", the default, plays them all).
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
check_start "$@"

if ! command -v xdotool >/dev/null 2>&1; then
  echo "desktop-endings: xdotool not found; install the Debian package xdotool (bash scripts/install-deps.sh tests)" >&2
  exit 1
fi

game="$build/source/vantorra"
source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$game")"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
game="$1"; here="$2"; work="$3"; preload="$4"; ending="$5"
source "$here/scripts/lib/hang_limit.sh"
name="$ending during a race"
case_dir="$work/$ending"
mkdir -p "$case_dir/run"
ln -s "$here/data" "$case_dir/run/data"
folder="$case_dir/config/Quillmoss/VantorraDemo"
mkdir -p "$folder"
by_hand='{"music_volume": 0.3, "effect_volume": 0.6, "window_width": 640, "window_height": 360, "show_shadows": false}'
echo "$by_hand" > "$folder/user_settings.cfg"

fail() { echo "desktop-endings: $name: $*" >&2; tail -n 30 "$case_dir/out.txt" >&2 || true; exit 1; }

(cd "$case_dir/run" && exec env LD_PRELOAD="$preload" XDG_CONFIG_HOME="$case_dir/config" "$game") \
  > "$case_dir/out.txt" 2>&1 &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 "$hang_tenths"); do
  python3 "$here/scripts/checks/game_window.py" find > /dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "the game ended before its window came"
  sleep 0.1
done
python3 "$here/scripts/checks/play_game.py" open-race "$case_dir/shots" "$folder" Tester ||
  fail "the race did not open"

case "$ending" in
  SIGTERM | SIGHUP) kill -s "$ending" "$pid" ;;
  window-destroyed)
    window="$(xdotool search --name '^Vantorra! Demo' | head -n 1)" || true
    [ -n "$window" ] || fail "xdotool found no game window to destroy"
    xdotool windowclose "$window" || fail "xdotool could not destroy the game's window" ;;
  # The server is the one with-x-server.sh started for this case.
  x-server-ended) kill "$(pgrep -P "$PPID" -x Xvfb)" ;;
esac

# The shut-down takes a second or two.
for _ in $(seq 1 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game was still running 60 s after $ending"
status=0
wait "$pid" || status=$?
trap - EXIT
log="$folder/diagnostics/debug_log.txt"
if [ "$ending" = x-server-ended ]; then
  [ "$status" = 1 ] || fail "the game ended with status $status, not 1"
  grep -q "The connection to the X display was lost" "$log" || fail "the log does not say the display was lost"
else
  [ "$status" = 0 ] || fail "the game ended with status $status, not 0"
  grep -q "^Clean shutdown." "$log" || fail "no clean shutdown in the log"
fi
settings="$(cat "$folder/user_settings.cfg")"
[ "$settings" != "$by_hand" ] || fail "the settings were not saved"
python3 - "$folder/user_settings.cfg" <<'PY' || fail "the saved settings lost what the player had: $settings"
import json, sys
settings = json.load(open(sys.argv[1]))
assert abs(settings["music_volume"] - 0.3) < 1e-6 and abs(settings["effect_volume"] - 0.6) < 1e-6, settings
assert (settings["window_width"], settings["window_height"]) == (640, 360), settings
PY
[ -s "$folder/saves/user.dat" ] || fail "the profile was not saved"
[ -z "$(find "$folder" -name '*.damaged' -o -name '*.tmp.*')" ] || fail "damaged or temporary files were left"
echo "desktop-endings: $name: status $status, the settings and the profile saved"
INSIDE

for ending in ${DESKTOP_ENDINGS:-SIGTERM window-destroyed x-server-ended}; do
  case "$ending" in
    SIGTERM | window-destroyed | x-server-ended) ;;
    *) echo "desktop-endings: no ending $ending (SIGTERM, window-destroyed, x-server-ended)" >&2; exit 2 ;;
  esac
  timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -- \
    bash "$work/inside.sh" "$game" "$here" "$work" "$preload" "$ending"
done
