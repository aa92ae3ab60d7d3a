#!/usr/bin/env bash
# Where the race frame's processor time goes, pass by pass: bench_race_frame with the shipped and with the
# lowest settings, Mesa's software renderer drawing on the main thread (LP_NUM_THREADS=0, so each pass's
# pixel work is its own and is timed on that thread) and the pass probe preloaded (bench/pass_probe.c, built
# here into a scratch folder; the game is not changed). Prints one table, milliseconds per frame.
#
#   bash bench/race_frame_passes.sh BUILD_FOLDER [FRAMES [--detail]]
#
# BUILD_FOLDER holds bench/bench_race_frame (a Release build with the tests off builds it:
# `cmake --build BUILD --target bench_race_frame`); it is only read. FRAMES (default 60) measured frames
# follow 20 warm-up frames. The run is pinned to one core, PASS_CORE (default the machine's last).
# PASS_THREADS=N (default 0) lets the renderer draw on N threads of its own instead (LP_NUM_THREADS=N; give
# PASS_CORE a taskset list of as many cores) and times each pass in the whole process's processor time, its
# threads' included: where the threads cost more than one thread drawing alone.
# --detail also prints the probe's rows: program, framebuffer and viewport of every pass. PASS_OUTPUT names a
# folder that keeps the probe's reports (shipped.txt, lowest.txt) for bench/pass_table.py.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: race_frame_passes.sh BUILD_FOLDER [FRAMES [--detail]]}" && pwd)"
frames="${2:-60}"
detail="${3:-}"
warm_up=20
core="${PASS_CORE:-$(( $(nproc) - 1 ))}"
threads="${PASS_THREADS:-0}"
clock=thread
[ "$threads" = 0 ] || clock=process
bench="$build/bench/bench_race_frame"
[ -x "$bench" ] || { echo "race_frame_passes: no $bench" >&2; exit 1; }
source="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
reports="${PASS_OUTPUT:-$scratch}"
mkdir -p "$reports"
cc -O2 -Wall -Wextra -Werror -shared -fPIC "$here/bench/pass_probe.c" -o "$scratch/pass_probe.so" -ldl

echo "race_frame_passes: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "race_frame_passes: $bench on cores $core, LP_NUM_THREADS=$threads ($clock processor time)," \
  "$warm_up warm-up and $frames measured frames"
for settings in shipped lowest; do
  option=()
  [ "$settings" = lowest ] && option=(--lowest)
  # The benchmark reads the data from the source folder; its first swap opens the race, then the warm-up.
  # The probe goes into the benchmark alone, not into the X server.
  (cd "$source" && xvfb-run -a -s "-screen 0 1920x1080x24" env ALSOFT_DRIVERS=null LP_NUM_THREADS="$threads" \
    PASS_PROBE_CLOCK="$clock" PASS_PROBE_FILE="$reports/$settings.txt" PASS_PROBE_SKIP=$((warm_up + 1)) \
    LD_PRELOAD="$scratch/pass_probe.so" taskset -c "$core" "$bench" --warm-up "$warm_up" --frames "$frames" \
    "${option[@]}") | grep -E 'cpu_ms|frame_ms' | sed "s/^/race_frame_passes: $settings: /"
done
echo "race_frame_passes: finished $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
python3 -B "$here/bench/pass_table.py" $detail "shipped=$reports/shipped.txt" "lowest=$reports/lowest.txt"
