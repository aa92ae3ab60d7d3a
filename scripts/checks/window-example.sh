#!/usr/bin/env bash
# Runs the window example in a private X server: it must clear its window to
# its colour (read back with glReadPixels) and close when Escape is pressed.
set -euo pipefail
build="${1:?usage: window-example.sh BUILD_FOLDER}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
# Mesa unloads its software driver when the display closes; the driver's own
# leaks would then show up under an unknown module that the suppression list
# cannot name. Keeping the driver loaded lets the list recognise them.
# The sanitizer runtime must stay first in the preload list.
program="$build/examples/window_example"
driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
preload=""
if [ -e "$driver" ]; then
  asan="$(ldd "$program" | awk '/libasan/ { print $3 }')"
  preload="${asan:+$asan:}$driver"
fi
# Only the example gets the preload, not the X server that xvfb-run starts.
timeout 120 xvfb-run -a -s "-screen 0 1920x1080x24" env LD_PRELOAD="$preload" "$program" --self-check
