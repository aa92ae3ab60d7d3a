#!/usr/bin/env bash
# The peer benchmark, run by hand (never in CI): our race and start-up next to SuperTuxKart's, in alternating
# rounds on one private X server (Xvfb, Mesa's software OpenGL). See bench/peer_race.py for what is measured.
#
#   bash bench/peer_race.sh [BUILD_FOLDER [ROUNDS [RACE_FRAMES]]]
#
# BUILD_FOLDER is a Release build (default build/release). A folder that already holds the game is used as it
# is and never written to (it may be read-only); only a folder without the game is configured and built here
# (-DVANTORRA_TESTS=OFF). The game's data comes from the source folder that build was configured from.
# ROUNDS defaults to 3 and RACE_FRAMES (our race's measured frames) to 300, as many as SuperTuxKart's race
# is at least measured for (0: the start-up alone).
# Every measured program runs on the cores of PEER_CORES (a taskset list; default the machine's last two)
# with LP_NUM_THREADS (default 2) software-renderer threads; both are printed with the tables.
# PEER_BASELINE names a second Release build of ours (the tree before a change) raced beside this one in
# every round, with its own data; the tables then give the change's ratios and frame-time tails next to it.
# Installs the Debian package supertuxkart when it is missing. A round takes about five minutes on a quiet
# machine. Prints the tables at the end and keeps results.json in PEER_OUTPUT when it is set, else in a new
# folder of the system's temporary folder; nothing is written into the build or the source folder (Python
# writes no byte-code caches either).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/release}"
rounds="${2:-3}"
frames="${3:-300}"
cores="${PEER_CORES:-$(( $(nproc) - 2 )),$(( $(nproc) - 1 ))}"
threads="${LP_NUM_THREADS:-2}"

if [ ! -x /usr/games/supertuxkart ]; then
  sudo_command=()
  [ "$(id -u)" = 0 ] || sudo_command=(sudo)
  "${sudo_command[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_command[@]}" apt-get install -y --no-install-recommends supertuxkart
fi

cd "$here"
if [ ! -x "$build/source/vantorra" ]; then
  source scripts/ci-stages.sh
  use_compiler_cache
  if [ ! -e "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" $(generator_options "$build") -DCMAKE_BUILD_TYPE=Release -DVANTORRA_TESTS=OFF
  fi
  cmake --build "$build" -j"$(nproc)" --target vantorra
fi
build="$(cd "$build" && pwd)"
if [ -n "${PEER_OUTPUT:-}" ]; then
  output="$PEER_OUTPUT"
  mkdir -p "$output"
else
  output="$(mktemp -d "${TMPDIR:-/tmp}/peer_race.XXXXXX")"
fi
# The benchmark's Python modules and the helpers it starts would leave their caches beside their sources.
export PYTHONDONTWRITEBYTECODE=1

# The probes (the frame lock, the swap clock and the bare window) are built from this tree into a scratch
# folder: plain C with no part of the game.
probes="$(mktemp -d)"
trap 'rm -rf "$probes"' EXIT
cc -O2 -Wall -Wextra -Werror -shared -fPIC tests/checks/frame_lock.c -o "$probes/frame_lock.so" -ldl -lX11
cc -O2 -Wall -Wextra -Werror -shared -fPIC bench/swap_clock.c -o "$probes/swap_clock.so" -ldl -lX11
cc -O2 -Wall -Wextra -Werror bench/bare_glx_window.c -o "$probes/bare_glx_window" -lGL -lX11

echo "peer_race: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "peer_race: both games on cores $cores with LP_NUM_THREADS=$threads; results in $output"
# One X server for every run, the tests' own (scripts/lib/with-x-server.sh): the server takes a free display
# number itself and holds it with its lock file (-displayfd) until the benchmark ends, and it never resets
# when the last program of a run leaves (-noreset), so no other server can take the number between two runs
# and no run meets a server in the middle of a reset. peer_race.py checks before each run that the display
# still belongs to that server.
baseline=()
[ -z "${PEER_BASELINE:-}" ] || baseline=(--baseline "$(cd "$PEER_BASELINE" && pwd)")
status=0
bash scripts/lib/with-x-server.sh -screen 0 1920x1080x24 -- python3 bench/peer_race.py "$build" "$rounds" \
  "$output" "$frames" --probes "$probes" --cores "$cores" --lp-threads "$threads" "${baseline[@]}" || status=$?
echo "peer_race: finished $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
