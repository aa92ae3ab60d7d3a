#!/usr/bin/env bash
# Runs the window example in a private X server: it must clear its window to
# its colour (read back with glReadPixels) and close when Escape is pressed.
set -euo pipefail
build="${1:?usage: window-example.sh BUILD_FOLDER}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/hang_limit.sh"
source "$here/scripts/lib/sanitizer_env.sh"
program="$build/examples/window_example"
source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$program")"
# Only the example gets the preload, not the X server that with-x-server.sh starts.
timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -screen 0 1920x1080x24 -- env LD_PRELOAD="$preload" "$program" --self-check
