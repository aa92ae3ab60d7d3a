#!/usr/bin/env bash
# with-x-server.sh [XVFB_OPTION...] -- COMMAND [ARGUMENT...]
# Runs COMMAND with DISPLAY set to a private Xvfb that is stopped when the command ends; passes on the
# command's status. Used by the test run and every end-to-end check instead of xvfb-run, for three reasons:
# - -noreset: an X server resets when its last client leaves, and a client that connects during the reset
#   is refused. Tests that come and go in parallel leave the server without clients many times a run, so
#   without it a test fails now and then with "cannot open display" (scripts/stress/display-reset.sh
#   shows it).
# - -displayfd: the server picks a free display number itself and writes it once it accepts connections,
#   so there is no guessing of free numbers (xvfb-run -a) and no fixed sleep for a slow start.
# - A client limit above the usual 256, for many tests at once.
# The XVFB_OPTIONs default to one 1920x1080 screen of 24 bits. The command gets DISPLAY, and X_SERVER_PID, the
# server's process id.
set -uo pipefail

server_options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  server_options+=("$1")
  shift
done
if [ $# -lt 2 ]; then
  echo "usage: $(basename "$0") [XVFB_OPTION...] -- COMMAND [ARGUMENT...]" >&2
  exit 2
fi
shift
[ ${#server_options[@]} -gt 0 ] || server_options=(-screen 0 1920x1080x24)

# A server that is still starting is waited for up to the checks' one hang limit; one that died is
# reported at once.
source "$(dirname "${BASH_SOURCE[0]}")/hang_limit.sh"

x_state="$(mktemp -d)"
x_server_pid=""
command_pid=""

stop_x_server() {
  if [ -n "$x_server_pid" ]; then
    kill "$x_server_pid" 2>/dev/null
    wait "$x_server_pid" 2>/dev/null
    x_server_pid=""
  fi
  rm -rf "$x_state"
}
trap stop_x_server EXIT
# A stop from outside (timeout, Ctrl-C) stops the command too (as TERM: a command started in the background
# of a script ignores INT); the server follows on exit.
on_signal() {
  [ -z "$command_pid" ] || kill -TERM "$command_pid" 2>/dev/null
  exit $((128 + $(kill -l "$1")))
}
trap 'on_signal TERM' TERM
trap 'on_signal INT' INT

# The server also goes down when this script is killed outright.
launcher=()
if setpriv --help 2>/dev/null | grep -q pdeathsig; then
  launcher=(setpriv --pdeathsig TERM)
fi
"${launcher[@]}" Xvfb -displayfd 3 -noreset -nolisten tcp -maxclients 1024 "${server_options[@]}" \
  3>"$x_state/display" 2>"$x_state/server.log" </dev/null &
x_server_pid=$!

display=""
for _ in $(seq 1 "$hang_tenths"); do
  display="$(head -n 1 "$x_state/display" 2>/dev/null)"
  [ -z "$display" ] || break
  if ! kill -0 "$x_server_pid" 2>/dev/null; then
    wait "$x_server_pid"
    echo "with-x-server: Xvfb ended with status $? before it accepted connections:" >&2
    cat "$x_state/server.log" >&2
    x_server_pid=""
    exit 1
  fi
  sleep 0.1
done
if [ -z "$display" ]; then
  echo "with-x-server: Xvfb did not accept connections within $hang_limit s:" >&2
  cat "$x_state/server.log" >&2
  exit 1
fi
export DISPLAY=":$display"
# For a command that runs programs one after another on the display and must know the server is still there.
export X_SERVER_PID="$x_server_pid"

"$@" &
command_pid=$!
status=0
wait "$command_pid" || status=$?
# wait returns early when a trapped signal arrives; the trap then exits. Otherwise this is the status.
command_pid=""
exit "$status"
