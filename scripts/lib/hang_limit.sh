# Sourced by the end-to-end checks: the one bound on their waits for something that must happen (a window, a
# log line, a colour on screen, a program's end), the same as the tests' (tests/support/hang_limit.h). Each
# wait ends as soon as the thing happens, or the program it waits on has ended, so the bound costs nothing
# when all is well and only tells a hang from a slow or busy machine: a correct build must never miss it.
hang_limit=1200
# For the loops that look every tenth of a second.
hang_tenths=$((hang_limit * 10))
# A whole check, above any one of its waits; only a check that hangs outside them meets it.
check_limit=$((hang_limit * 3))

# True once the process PID has ended (or never was).
is_gone() { ! kill -0 "$1" 2>/dev/null; }

# wait_for COMMAND [ARG ...]: runs the command every tenth of a second until it succeeds; false once the bound
# has passed without that.
wait_for() {
  local deadline=$((SECONDS + hang_limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
