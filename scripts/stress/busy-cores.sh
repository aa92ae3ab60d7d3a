#!/usr/bin/env bash
# busy-cores.sh BUILD_FOLDER [RUNS] [CTEST_REGEX]
# Runs the CTest entries that wait for something (a server, a child process, a window, an X display) RUNS
# times in a row (10 by default) on two cores that eight busy loops share with them: a machine far slower
# than a quiet one. No test's own wait may fail a correct build there. The tests run as in CI (one per core,
# sanitizer options, the X server of scripts/lib/with-x-server.sh); each run's time and result are printed,
# and the status is 1 when any run failed. The busy loops are stopped however the script ends.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?usage: $(basename "$0") BUILD_FOLDER [RUNS] [CTEST_REGEX]}" && pwd)"
runs="${2:-10}"
# The binaries whose tests start servers, child processes, windows or X servers of their own, and the GL
# suite that once lost its display.
regex="${3:-^(test_moravel_network|test_scenes|test_fennick_services|test_checks|test_game|test_gvn_game|test_gvn_game_frame_allocation|test_moravel_application_implementation_linux|test_moravel_audio|test_moravel_core|test_moravel_game|test_moravel_game_frame_allocation):|^test_gvn_graphics:BillboardTest}"
cores=0,1

busy_pids=()
stop_busy_loops() {
  local pid
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null; done
  busy_pids=()
}
run_pid=""
trap stop_busy_loops EXIT
trap '[ -z "$run_pid" ] || kill "$run_pid" 2>/dev/null; exit 130' INT TERM
for _ in $(seq 1 8); do
  taskset -c "$cores" sh -c 'while :; do :; done' &
  busy_pids+=($!)
done

export ALSOFT_DRIVERS=null
source "$here/scripts/lib/sanitizer_env.sh"
log_folder="$build/busy-cores"
mkdir -p "$log_folder"
failed=0
echo "busy-cores: $runs runs of /$regex/ on cores $cores with ${#busy_pids[@]} busy loops; load $(cut -d ' ' -f 1-3 /proc/loadavg)"
for run in $(seq 1 "$runs"); do
  start=$(date +%s)
  status=0
  # In the background, so that a stop from outside ends the run at once (the helper stops the tests).
  taskset -c "$cores" bash "$here/scripts/lib/with-x-server.sh" -screen 0 1920x1080x24 -- \
    ctest --test-dir "$build" -R "$regex" --output-on-failure -j2 > "$log_folder/run-$run.txt" 2>&1 &
  run_pid=$!
  wait "$run_pid" || status=$?
  if grep -q "(Skipped)" "$log_folder/run-$run.txt"; then status=1; fi
  summary="$(grep -E "tests passed|tests failed" "$log_folder/run-$run.txt" | tail -n 1)"
  longest="$(grep -E "Test +#" "$log_folder/run-$run.txt" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec/\2 \1/' |
    sort -rn | head -n 1)"
  echo "run $run: status $status, $(( $(date +%s) - start )) s, $summary; longest entry: $longest s; load $(cut -d ' ' -f 1-3 /proc/loadavg)"
  if [ "$status" != 0 ]; then
    failed=$((failed + 1))
    grep -E "\*\*\*|Failed|Timeout" "$log_folder/run-$run.txt" | head -n 20
  fi
done
echo "busy-cores: $failed of $runs runs failed (logs in $log_folder)"
[ "$failed" = 0 ]
