#!/usr/bin/env bash
# Starts the game and the 3D example without an X display (DISPLAY unset, and naming a display no
# server answers): each must print one clear error naming the display on standard error (none on standard
# output, and no colour codes, which neither is a terminal), end by itself with a non-zero status that is not
# a crash, and leave its working folder and home folder as empty as it found them.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
check_start "$@"

check() { # label program display-setting
  local label="$1" program="$2" display="$3" status=0 folder="$work/$1"
  mkdir -p "$folder/run" "$folder/home" "$folder/out"
  if [ "$display" = unset ]; then
    (cd "$folder/run" && env -u DISPLAY HOME="$folder/home" XDG_DATA_HOME="$folder/home/data" \
      XDG_CONFIG_HOME="$folder/home/config" timeout 60 "$program" > "$folder/out/stdout" 2> "$folder/out/log") || status=$?
  else
    (cd "$folder/run" && env DISPLAY="$display" HOME="$folder/home" XDG_DATA_HOME="$folder/home/data" \
      XDG_CONFIG_HOME="$folder/home/config" timeout 60 "$program" > "$folder/out/stdout" 2> "$folder/out/log") || status=$?
  fi
  fail() { echo "no-display: $label: $*" >&2; cat "$folder/out/stdout" "$folder/out/log" >&2; exit 1; }
  [ "$status" != 0 ] || fail "ended with status 0"
  [ "$status" -lt 124 ] || fail "ended with status $status (a crash, a signal or a hang)"
  [ "$(grep -c "Could not open the X display" "$folder/out/log")" = 1 ] || fail "no single clear error about the display"
  ! grep -q "Could not open the X display" "$folder/out/stdout" || fail "the error went to standard output"
  ! grep -q $'\033' "$folder/out/stdout" "$folder/out/log" || fail "colour codes in output that is no terminal"
  ! grep -q "Sanitizer\|runtime error" "$folder/out/log" || fail "a sanitizer reported"
  [ -z "$(find "$folder/run" "$folder/home" -mindepth 1 -print -quit)" ] ||
    fail "touched the disk: $(find "$folder/run" "$folder/home" -mindepth 1 | head -n 5 | tr '\n' ' ')"
  echo "no-display: $label: status $status, one error: $(grep -o 'Could not open the X display[^;]*' "$folder/out/log")"
}

for program in "$build/source/vantorra" "$build/examples/scene3d_example"; do
  name="$(basename "$program")"
  check "$name-unset" "$program" unset
  check "$name-wrong" "$program" ":4711"
done
