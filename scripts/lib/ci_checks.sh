# Sourced by scripts/ci-stages.sh: the end-to-end checks of scripts/run-tests.sh, run side by side.
# run_checks BUILD_FOLDER CHECK_SCRIPT... runs every check (bash CHECK_SCRIPT BUILD_FOLDER), a few at a time,
# the longest first so that the short ones fill the cores at the end. Each check writes into a log of its
# own, printed whole when it ends; each gets a row in the stage summary with its elapsed time, its CPU time
# (its processes', as its own shell counts them) and its status. A failed check stops none of the others:
# every check runs to its end, and the status is that of the last one that failed. Checks still running when
# the run is stopped are marked as unfinished in the summary.

# The checks that take longest, as measured on two cores, in the order they start; the others follow in
# the order given.
ci_long_checks=(release-build pad-race pad-race-unknown fuzz game-interface title-race desktop-endings player-files gl-calls window-manager)

# Running checks by process id, for the summary.
declare -gA ci_running_checks=()

# How many checks run at once: VANTORRA_CHECK_JOBS, else one per two cores, and at least two. A check keeps
# about one and a half cores busy (its program, the software renderer's threads, the X server and the
# scripts that drive them), so two fill two cores.
check_jobs() {
  local jobs=$(($(nproc) / 2))
  [ "$jobs" -ge 2 ] || jobs=2
  echo "${VANTORRA_CHECK_JOBS:-$jobs}"
}

# The software renderer's threads for each check: the run's share (LP_NUM_THREADS, else one per core)
# divided among the checks that run at once, at least one. More threads than cores would only add the
# threads' own work; the pictures do not depend on it.
check_renderer_threads() {
  local threads=$((${LP_NUM_THREADS:-$(nproc)} / $1))
  [ "$threads" -ge 1 ] || threads=1
  echo "$threads"
}

# check_order CHECK_SCRIPT... prints the scripts in the order they start, one a line.
check_order() {
  local name script
  for name in "${ci_long_checks[@]}"; do
    for script in "$@"; do
      [ "$(basename "$script" .sh)" != "$name" ] || echo "$script"
    done
  done
  for script in "$@"; do
    name="$(basename "$script" .sh)"
    [[ " ${ci_long_checks[*]} " == *" $name "* ]] || echo "$script"
  done
}

# run_one_check RESULT LOG COMMAND...: runs the command with its output in LOG, then writes its status,
# elapsed seconds and CPU seconds into RESULT. Runs in a subshell of its own, whose finished children are
# the check's processes.
run_one_check() {
  local result="$1" log="$2" start status=0
  shift 2
  start=$(date +%s.%N)
  "$@" >"$log" 2>&1 </dev/null || status=$?
  local elapsed
  elapsed=$(ci_seconds_since "$start")
  ci_children_cpu "$result.times"
  echo "$status $elapsed ${ci_cpu%.*}" >"$result"
  return "$status"
}

# finish_check FOLDER PID STATUS: prints the log of the check that ended and records its row. Sets
# ci_check_status to its status.
finish_check() {
  local folder="$1" pid="$2" name="${ci_running_checks[$2]}" status elapsed cpu
  if ! read -r status elapsed cpu 2>/dev/null <"$folder/$name.result"; then
    # The check's shell itself was killed: its status is all there is.
    status="$3" elapsed=0 cpu=0
  fi
  # The row first: a run stopped while the log is printed still reports the check as ended. The check is
  # listed as running until its row is recorded, so that no check is lost in between.
  ci_record_stage "check $name" "$elapsed" "$cpu" "$status"
  unset "ci_running_checks[$pid]"
  local verdict="passed"
  [ "$status" = 0 ] || verdict="FAILED (status $status)"
  echo "== check $name: $verdict after $(ci_clock "$elapsed"); its output:"
  cat "$folder/$name.log"
  echo "== end of check $name"
  ci_check_status="$status"
}

# ended_check FOLDER prints the process id of a running check that has ended, if there is one. "wait -n"
# would lose a check that ended before the wait began (bash then knows it as no job), so the runner looks.
ended_check() {
  local pid
  for pid in "${!ci_running_checks[@]}"; do
    if [ -e "$1/${ci_running_checks[$pid]}.result" ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "$pid"
      return
    fi
  done
}

run_checks() {
  local build="$1" jobs folder start cpu status=0 pid script name code
  shift
  jobs=$(check_jobs)
  folder=$(mktemp -d)
  start=$(date +%s.%N)
  ci_children_cpu
  cpu=$ci_cpu
  local order=()
  mapfile -t order < <(check_order "$@")
  local threads
  threads=$(check_renderer_threads "$jobs")
  echo "== checks: ${#order[@]}, $jobs at a time, LP_NUM_THREADS=$threads each"
  local next=0
  while [ "$next" -lt "${#order[@]}" ] || [ "${#ci_running_checks[@]}" -gt 0 ]; do
    while [ "${#ci_running_checks[@]}" -lt "$jobs" ] && [ "$next" -lt "${#order[@]}" ]; do
      script="${order[$next]}"
      name="$(basename "$script" .sh)"
      next=$((next + 1))
      LP_NUM_THREADS="$threads" run_one_check "$folder/$name.result" "$folder/$name.log" bash "$script" "$build" &
      ci_running_checks[$!]="$name"
      echo "== check $name started"
    done
    pid="$(ended_check "$folder")"
    if [ -z "$pid" ]; then
      sleep 0.2
      continue
    fi
    code=0
    wait "$pid" || code=$?
    finish_check "$folder" "$pid" "$code"
    [ "$ci_check_status" = 0 ] || status="$ci_check_status"
  done
  ci_children_cpu
  ci_record_stage "checks, $jobs at a time" "$(ci_seconds_since "$start")" \
    "$(awk -v a="$cpu" -v b="$ci_cpu" 'BEGIN { printf "%.0f", b - a }')" "$status"
  rm -rf "$folder"
  return "$status"
}
