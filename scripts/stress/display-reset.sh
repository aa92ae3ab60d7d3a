#!/usr/bin/env bash
# display-reset.sh [xvfb-run|helper] [BUILD_FOLDER]
# Shows why a test now and then could not open the display, and that the X server the test run starts
# now keeps every connection. Under the chosen server, a few clients connect and disconnect in a tight
# loop (no retries), so the server is often left without any client, as it is between tests; with a
# build folder, the GL billboard tests run over and over beside them. STRESS_CLIENTS (2) and STRESS_ROUNDS
# (800) change the load. Prints how many connections and test runs failed; the status is 1 when any did.
#   xvfb-run  xvfb-run -a as the test run used it: the server resets whenever its last client leaves,
#             and connections that arrive during the reset are refused.
#   helper    scripts/lib/with-x-server.sh (-noreset): expected to lose nothing.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
server="${1:-helper}"
build="${2:-}"
clients="${STRESS_CLIENTS:-2}"
rounds="${STRESS_ROUNDS:-800}"

if [ "${STRESS_INSIDE:-}" != 1 ]; then
  export STRESS_INSIDE=1
  case "$server" in
    xvfb-run) exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@" ;;
    helper) exec bash "$here/scripts/lib/with-x-server.sh" -- bash "$0" "$@" ;;
    *) echo "usage: $(basename "$0") [xvfb-run|helper] [BUILD_FOLDER]" >&2; exit 2 ;;
  esac
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One client: connect, make a round trip, disconnect; counts the connections that were refused.
cat > "$work/client.py" <<'PYTHON'
import ctypes, ctypes.util, sys
xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
failed = 0
for _ in range(int(sys.argv[1])):
    display = xlib.XOpenDisplay(None)
    if not display:
        failed += 1
        continue
    xlib.XSync(display, 0)
    xlib.XCloseDisplay(display)
print(failed)
PYTHON

start=$(date +%s)
client_pids=()
for i in $(seq 1 "$clients"); do
  python3 "$work/client.py" "$rounds" > "$work/client.$i" 2>/dev/null &
  client_pids+=($!)
done
clients_running() {
  local pid
  for pid in "${client_pids[@]}"; do kill -0 "$pid" 2>/dev/null && return 0; done
  return 1
}
gl_runs=0
gl_failed=0
if [ -n "$build" ]; then
  source "$here/scripts/lib/sanitizer_env.sh"
  while clients_running; do
    gl_pids=()
    for j in 1 2; do
      "$build/tests/test_gvn_graphics" --gtest_filter='BillboardTest.*' > "$work/gl.$j" 2>&1 &
      gl_pids+=($!)
    done
    for j in 1 2; do
      wait "${gl_pids[$((j - 1))]}"
      gl_runs=$((gl_runs + 1))
      if ! grep -q "\[  PASSED  \] 3 tests" "$work/gl.$j"; then
        gl_failed=$((gl_failed + 1))
        grep -m 1 -i "display" "$work/gl.$j"
      fi
    done
  done
fi
wait
refused=$(cat "$work"/client.* | awk '{ s += $1 } END { print s + 0 }')
echo "$server: $refused of $((clients * rounds)) connections refused; $gl_failed of $gl_runs GL test runs failed ($(( $(date +%s) - start )) s, DISPLAY=$DISPLAY)"
[ "$refused" = 0 ] && [ "$gl_failed" = 0 ]
