#!/usr/bin/env bash
# The peer benchmark, run by hand (never in CI): our race and start-up next to SuperTuxKart's, in alternating
# rounds on one private X server (Xvfb, Mesa's software OpenGL). See bench/peer_race.py for what is measured.
#
#   bash bench/peer_race.sh [BUILD_FOLDER [ROUNDS [RACE_FRAMES]]]
#
# BUILD_FOLDER is a Release build (default build/release; configured and built here when missing, with
# -DVANTORRA_TESTS=OFF); ROUNDS defaults to 3 and RACE_FRAMES (our race's measured frames) to 200 (0: the
# start-up alone). Installs the Debian package supertuxkart when it is missing. A round takes about five
# minutes on a quiet 8-core machine. Prints the table at the end and keeps results.json in
# BUILD_FOLDER/peer_race/.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/release}"
rounds="${2:-3}"
frames="${3:-200}"

if [ ! -x /usr/games/supertuxkart ]; then
  sudo_command=()
  [ "$(id -u)" = 0 ] || sudo_command=(sudo)
  "${sudo_command[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_command[@]}" apt-get install -y --no-install-recommends supertuxkart
fi

cd "$here"
source scripts/ci-stages.sh
use_compiler_cache
if [ ! -e "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" $(generator_options "$build") -DCMAKE_BUILD_TYPE=Release -DVANTORRA_TESTS=OFF
fi
cmake --build "$build" -j"$(nproc)" --target vantorra frame_lock swap_clock bench_bare_glx_window
build="$(cd "$build" && pwd)"

# One X server for every run; its display number is the first free one.
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 1 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
[ -s "$display_file" ] || { echo "peer_race: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"

echo "peer_race: $(date '+%Y-%m-%d %H:%M'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), display $DISPLAY"
python3 bench/peer_race.py "$build" "$rounds" "$build/peer_race" "$frames"
echo "peer_race: finished $(date '+%Y-%m-%d %H:%M'), load $(cut -d' ' -f1-3 /proc/loadavg)"
