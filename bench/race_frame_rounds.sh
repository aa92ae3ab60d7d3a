#!/usr/bin/env bash
# Compares the race frame of two builds of bench_race_frame on a busy machine: runs them in alternating
# rounds on one Xvfb and prints each run's processor time per frame (all threads) and frame p50, then the
# median of each build and the ratio of the medians. Run from the repository root:
#   bench/race_frame_rounds.sh BEFORE_BINARY AFTER_BINARY [ROUNDS] [bench_race_frame options...]
set -euo pipefail
before="${1:?usage: race_frame_rounds.sh BEFORE AFTER [ROUNDS] [options]}"
after="${2:?usage: race_frame_rounds.sh BEFORE AFTER [ROUNDS] [options]}"
rounds="${3:-3}"
shift $(( $# < 3 ? $# : 3 ))
export ALSOFT_DRIVERS=null
loop="$(mktemp)"
trap 'rm -f "$loop"' EXIT
cat > "$loop" <<'LOOP'
rounds="$1" before="$2" after="$3"
shift 3
for ((round = 1; round <= rounds; round++)); do
  for build in before after; do
    binary="$before"
    [ "$build" = after ] && binary="$after"
    out="$("$binary" --warm-up 20 --frames 60 "$@" 2>/dev/null)"
    echo "$build $(grep -o 'all_threads [0-9.]*' <<<"$out" | cut -d' ' -f2) $(grep -o 'p50 [0-9.]*' <<<"$out" | cut -d' ' -f2)"
  done
done
LOOP
xvfb-run -a -s "-screen 0 1920x1080x24" bash "$loop" "$rounds" "$before" "$after" "$@" |
  tee /dev/stderr | python3 -B -c '
import sys, statistics
runs = {"before": [], "after": []}
for line in sys.stdin:
    build, cpu, p50 = line.split()
    runs[build].append((float(cpu), float(p50)))
median = {b: (statistics.median(c for c, _ in r), statistics.median(p for _, p in r)) for b, r in runs.items()}
for build in ("before", "after"):
    print("%-6s cpu ms/frame %7.1f   frame p50 %7.1f ms" % (build, *median[build]))
print("after/before cpu %.3f, p50 %.3f" % (median["after"][0] / median["before"][0], median["after"][1] / median["before"][1]))
'
