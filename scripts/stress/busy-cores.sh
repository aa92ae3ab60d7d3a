#!/usr/bin/env bash
# busy-cores.sh BUILD_FOLDER [RUNS] [CTEST_REGEX]
# Runs the CTest entries that wait for something (a server, a child process, a window, an X display) RUNS
# times in a row (10 by default) on two cores that eight busy loops share with them: a machine far slower
# than a quiet one. No test's own wait may fail a correct build there. The tests run as in CI (one per core,
# sanitizer options, the X server of scripts/lib/with-x-server.sh); each run's time and result are printed,
# and the status is 1 when any run failed. The busy loops are stopped however the script ends.
# BUSY_CORES picks the two cores (0,1 by default), so that several copies can run side by side on one
# machine, each on its own cores with its own X server and log folder.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?usage: $(basename "$0") BUILD_FOLDER [RUNS] [CTEST_REGEX]}" && pwd)"
runs="${2:-10}"
# The suites that start or wait for a server, a child process, a window or an X server of their own, the
# suites that once failed under load, and the GL suite that once lost its display.
regex="${3:-^(test_moravel_network|test_checks|test_fennick_services|test_gvn_game_frame_allocation):|^test_scenes:(GameStartup|GameLogTest|GameplaySceneTest|TitleSceneTest|WorldIslandTest)|^test_gvn_graphics:BillboardTest|^test_game:(BindingCapture|DeveloperSwitch|ResolutionHotkeys|ControllerTool|SpeedrunSplits|RaceResultTest|UserFolderLock)|^test_gvn_game:Engine|^test_moravel_application_implementation_linux:Linux(MessageWindow|Window)|^test_moravel_audio:AudioThreadTest|^test_moravel_game:GameApplicationTest|^test_moravel_system:(OpenUrl|ProcessLauncher|UserConfigFolder)}"
cores="${BUSY_CORES:-0,1}"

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
source "$here/scripts/lib/stress_report.sh"
log_folder="$build/busy-cores-${cores//,/-}"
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
  stress_report "$run" "$status" "$start" "$log_folder/run-$run.txt" || failed=$((failed + 1))
done
echo "busy-cores: $failed of $runs runs failed (logs in $log_folder)"
[ "$failed" = 0 ]
