#!/usr/bin/env bash
# twice-the-cores.sh BUILD_FOLDER [RUNS]
# Runs the whole CTest run RUNS times in a row (3 by default) with twice as many tests at once as the
# machine has cores, as in CI otherwise (sanitizer options, the X server of scripts/lib/with-x-server.sh).
# Each run's time, result and load are printed; the status is 1 when any run failed.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?usage: $(basename "$0") BUILD_FOLDER [RUNS]}" && pwd)"
runs="${2:-3}"
jobs=$(( 2 * $(nproc) ))

export ALSOFT_DRIVERS=null
source "$here/scripts/lib/sanitizer_env.sh"
source "$here/scripts/lib/stress_report.sh"
log_folder="$build/twice-the-cores"
mkdir -p "$log_folder"
failed=0
echo "twice-the-cores: $runs runs of ctest -j$jobs on $(nproc) cores; load $(cut -d ' ' -f 1-3 /proc/loadavg)"
for run in $(seq 1 "$runs"); do
  start=$(date +%s)
  status=0
  bash "$here/scripts/lib/with-x-server.sh" -screen 0 1920x1080x24 -- \
    ctest --test-dir "$build" --output-on-failure -j"$jobs" > "$log_folder/run-$run.txt" 2>&1 || status=$?
  stress_report "$run" "$status" "$start" "$log_folder/run-$run.txt" || failed=$((failed + 1))
done
echo "twice-the-cores: $failed of $runs runs failed (logs in $log_folder)"
[ "$failed" = 0 ]
