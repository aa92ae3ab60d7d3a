# Sourced by the end-to-end checks that play the game: start_game runs the game in the background from
# "$work/run" (which links the repository's data) with the user configuration under "$work/config", as a
# player's fresh installation; stop_game waits for it to end by itself and checks the status and the log.
# Expects game, here, work and preload to be set.

source "$here/scripts/lib/hang_limit.sh"

user_folder() { echo "$work/config/Quillmoss/VantorraDemo"; }

start_game() {
  mkdir -p "$work/run" "$work/config"
  [ -e "$work/run/data" ] || ln -s "$here/data" "$work/run/data"
  (cd "$work/run" && exec env LD_PRELOAD="$preload" XDG_CONFIG_HOME="$work/config" "$game") >> "$work/game.log" 2>&1 &
  game_pid=$!
}

fail() {
  echo "$check_name: $*" >&2
  if [ -n "${game_pid:-}" ]; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  echo "---- game output" >&2; tail -n 60 "$work/game.log" >&2
  exit 1
}

# The game ends by itself after the menus' Exit: status 0 and a log that ends with the clean shutdown line.
stop_game() {
  for _ in $(seq 1 "$hang_tenths"); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not close after Exit"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" = 0 ] || fail "the game ended with status $status"
  local log
  log="$(user_folder)/diagnostics/debug_log.txt"
  [ -f "$log" ] || fail "no log file at $log"
  tail -n 1 "$log" | grep -qx "Clean shutdown." || fail "the log does not end with the clean shutdown line"
}
