#!/usr/bin/env bash
# Runs the game as a player would, in a private X server without a window manager, from a working folder
# that holds the game's data and with a fresh user configuration folder. Screenshots must show the
# framework's logo, then the maker's logo fading in, then the title picture; the window title must be the
# version banner. The window is then closed with a WM_DELETE_WINDOW client message (as a window manager
# sends it) and the game must end by itself with status 0, leaving its log with the start, "Running from:"
# and closing lines and the settings, profile and pending leaderboard queue it saved. Last, "--test" must
# write its results file beside the program, nothing into the folder it was started from, and no log.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
check_start "$@"

game="$build/source/vantorra"
source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$game")"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
game="$1"; here="$2"; work="$3"; preload="$4"
source "$here/scripts/lib/hang_limit.sh"
mkdir -p "$work/run" "$work/config"
ln -s "$here/data" "$work/run/data"
cd "$work/run"
# Only the game gets the preload, not the helper programs.
env LD_PRELOAD="$preload" XDG_CONFIG_HOME="$work/config" "$game" > game.log 2>&1 &
pid=$!

fail() {
  echo "game-run: $*" >&2
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "---- game output" >&2; tail -n 60 game.log >&2
  exit 1
}

# What the window shows, sampled straight from the X server until the title appears: the logo shows for
# 2.5 s of simulated time, the splash for 4 s; a slow build draws slower than real time.
phases="$(python3 "$here/scripts/checks/game_phases.py" "$hang_limit")" || fail "the title never appeared ($phases)"
echo "game-run: $phases"
case "$phases" in
  "phases: logo splash title; splash seen at "*) ;;
  *) fail "expected the framework logo, the splash logo and the title in turn" ;;
esac
case "$phases" in *"never part-faded"*) fail "the splash logo was never seen fading" ;; esac
case "$phases" in *"seen at 9"[5-9]"%"*|*"seen at 1"[0-9][0-9]"%"*) ;; *) fail "the splash logo never showed at full strength" ;; esac

geometry=""
for _ in $(seq 1 "$hang_tenths"); do
  if geometry="$(python3 "$here/scripts/checks/game_window.py" find)"; then break; fi
  kill -0 "$pid" 2>/dev/null || fail "the game ended before its window appeared"
  sleep 0.1
done
[ -n "$geometry" ] || fail "no game window appeared"
read -r x y width height <<< "$geometry"
[ "$width" = 1280 ] && [ "$height" = 720 ] || fail "window is ${width}x${height}, expected 1280x720"
title="$(python3 "$here/scripts/checks/game_window.py" title)" || fail "the window has no title"
[ "$title" = "Vantorra! Demo v0.4.8-internal2" ] || fail "the window title is \"$title\""

python3 "$here/scripts/checks/game_window.py" close || fail "could not send WM_DELETE_WINDOW"
status=0
for _ in $(seq 1 "$hang_tenths"); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game did not close after WM_DELETE_WINDOW"
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the game ended with status $status"
# The window's close stops the services: the audio thread is joined before the game ends.
grep -q "The audio thread has now joined." game.log || fail "the audio thread was not joined"

user="$work/config/Quillmoss/VantorraDemo"
log="$user/diagnostics/debug_log.txt"
[ -f "$log" ] || fail "no log file at $log"
head -n 1 "$log" | grep -qx "Started: Vantorra! Demo v0.4.8-internal2" || fail "the log does not start with the start line"
grep -qx "Gameplay: Running from: $game" "$log" || fail "the log lacks the \"Running from:\" line"
grep -qx "Gameplay:    with working directory: $work/run/\?" "$log" || fail "the log lacks the working directory line"
tail -n 1 "$log" | grep -qx "Clean shutdown." || fail "the log does not end with the clean shutdown line"
for file in user_settings.cfg saves/user.dat leaderboards/pending.zip; do
  [ -s "$user/$file" ] || fail "shut-down did not write $file"
done
grep -Eq '"window_width": ?1280' "$user/user_settings.cfg" || fail "the saved settings lack the window width"
echo "game-run: closed cleanly; log:"
grep -E "^(Started|Gameplay|Clean)" "$log"

# The built-in tests read their data beside the program and write their report there: nothing into the
# folder they are started from, and no log.
mkdir -p "$work/test" "$work/testconfig"
results="$(dirname "$game")/test_results.txt"
rm -f "$results"
(cd "$work/test" && env LD_PRELOAD="$preload" XDG_CONFIG_HOME="$work/testconfig" "$game" --test > /dev/null 2>&1) ||
  fail "vantorra --test failed"
[ -s "$results" ] || fail "vantorra --test wrote no test_results.txt beside the program"
[ -z "$(ls -A "$work/test")" ] || fail "vantorra --test wrote into the folder it was started from: $(ls -A "$work/test")"
[ -z "$(find "$work/testconfig" -name debug_log.txt)" ] || fail "vantorra --test opened a log file"
echo "game-run: --test wrote test_results.txt beside the program, nothing where started, and no log"
INSIDE

timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -screen 0 1296x736x24 -- bash "$work/inside.sh" "$game" "$here" "$work" "$preload"
