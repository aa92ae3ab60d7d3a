# Helpers for scripts/run-tests.sh (sourced): timed stages with a summary at the end, the test stage,
# the checks side by side (lib/ci_checks.sh), the clone's listing that shows a stage wrote nothing into it
# (lib/clone_listing.sh) and the compiler cache the builds share across runs on the
# same machine.

ci_scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ci_scripts/lib/ci_checks.sh"
source "$ci_scripts/lib/clone_listing.sh"

# Stage records: name, elapsed seconds, CPU seconds (user + system of its processes), status.
ci_stage_names=()
ci_stage_elapsed=()
ci_stage_cpu=()
ci_stage_status=()
ci_started=$(date +%s.%N)

# Sets ci_cpu to the user + system seconds of all finished child processes of this shell. "times"
# must run in this shell, not in a command substitution (a subshell has no finished children of
# its own), so its output goes through a file: ci_times_file, or the one given.
ci_times_file=$(mktemp)
ci_children_cpu() {
  local file="${1:-$ci_times_file}"
  times >"$file"
  ci_cpu=$(awk 'NR == 2 {
    total = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); total += p[1] * 60 + p[2] }
    printf "%.1f", total }' "$file")
}

ci_seconds_since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }'; }

# Adds a row to the summary: ci_record_stage NAME ELAPSED_SECONDS CPU_SECONDS STATUS.
ci_record_stage() {
  ci_stage_names+=("$1")
  ci_stage_elapsed+=("$2")
  ci_stage_cpu+=("$3")
  ci_stage_status+=("$4")
}

# Runs one stage: stage NAME COMMAND [ARGUMENT...]. Its status is passed on.
stage() {
  local name="$1"
  shift
  local start cpu status=0
  start=$(date +%s.%N)
  ci_children_cpu
  cpu=$ci_cpu
  echo "== $name"
  "$@" || status=$?
  local elapsed
  elapsed=$(ci_seconds_since "$start")
  ci_children_cpu
  ci_record_stage "$name" "$elapsed" "$(awk -v a="$cpu" -v b="$ci_cpu" 'BEGIN { printf "%.0f", b - a }')" "$status"
  return "$status"
}

# The test stage: run_test_suites BUILD_FOLDER runs every CTest entry of the folder, one per core, with
# its log in BUILD_FOLDER/ctest-output.txt, and passes on CTest's status. The tests are mostly busy
# (software OpenGL, sanitizers), so more at once would not finish sooner. (They would still pass: no
# test's wait fails a correct build on a slow or busy machine; scripts/stress/busy-cores.sh shows it.)
# The X server is the shared one of scripts/lib/with-x-server.sh, which never refuses a test that
# connects between two others. A test that skips itself (no display, no GL context) has not shown
# anything, so it fails the stage.
run_test_suites() {
  local build="$1" log="$1/ctest-output.txt" status
  bash "$ci_scripts/lib/with-x-server.sh" -screen 0 1920x1080x24 -- \
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  [ "$status" = 0 ] || return "$status"
  if grep -q "(Skipped)" "$log"; then
    echo "Some tests were skipped; every test must run here:"
    grep "(Skipped)" "$log"
    return 1
  fi
}

ci_clock() { printf "%d:%02d" $(($1 / 60)) $(($1 % 60)); }

ci_stage_recorded() {
  local name
  for name in "${ci_stage_names[@]}"; do
    [ "$name" != "$1" ] || return 0
  done
  return 1
}

# Printed on exit, whether the run passed or a stage failed.
print_stage_summary() {
  local total
  total=$(awk -v a="$ci_started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')
  echo
  echo "== Stages ($(nproc) cores; elapsed and CPU time as minutes:seconds)"
  printf "  %-28s %9s %9s\n" "stage" "elapsed" "CPU"
  local i
  for i in "${!ci_stage_names[@]}"; do
    local mark=""
    [ "${ci_stage_status[$i]}" = 0 ] || mark="  FAILED (status ${ci_stage_status[$i]})"
    printf "  %-28s %9s %9s%s\n" "${ci_stage_names[$i]}" "$(ci_clock "${ci_stage_elapsed[$i]}")" \
      "$(ci_clock "${ci_stage_cpu[$i]}")" "$mark"
  done
  local pid
  for pid in "${!ci_running_checks[@]}"; do
    # A check whose row was recorded just as the run was stopped is not running any more.
    ! ci_stage_recorded "check ${ci_running_checks[$pid]}" || continue
    printf "  %-28s %9s %9s  UNFINISHED (still running)\n" "check ${ci_running_checks[$pid]}" - -
  done
  ci_children_cpu
  printf "  %-28s %9s %9s\n" "total" "$(ci_clock "$total")" "$(ci_clock "${ci_cpu%.*}")"
  rm -f "$ci_times_file"
  if [ -n "${ci_ccache_before:-}" ]; then
    echo "  compiler cache: $(ci_ccache_counts | awk -v before="$ci_ccache_before" '{
      split(before, b, " "); printf "%d hits, %d misses in this run (%s)", $1 - b[1], $2 - b[2], ENVIRON["CCACHE_DIR"] }')"
  fi
}

# Hits and misses so far, as "hits misses".
ci_ccache_counts() {
  ccache --print-stats 2>/dev/null | awk -F'\t' '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
    $1 == "cache_miss" { misses += $2 }
    END { printf "%d %d\n", hits, misses }'
}

# The compiler cache lives outside the clone, in a folder that stays on the machine, so a fresh
# clone on a machine that ran CI before compiles only what changed. Paths are hashed relative to
# the clone, so clones in different folders share the cache. An existing CCACHE_DIR is kept.
use_compiler_cache() {
  command -v ccache >/dev/null 2>&1 || return 0
  if [ -z "${CCACHE_DIR:-}" ]; then
    local dir
    for dir in /var/cache/vantorra/ccache "${XDG_CACHE_HOME:-$HOME/.cache}/vantorra/ccache"; do
      if mkdir -p "$dir" 2>/dev/null && [ -w "$dir" ]; then
        export CCACHE_DIR="$dir"
        break
      fi
    done
  fi
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  export CCACHE_NOHASHDIR=true
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
  ci_ccache_before=$(ci_ccache_counts)
}

# Ninja when it is installed, unless the folder was configured with another generator already.
generator_options() {
  local build="$1"
  if [ ! -e "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    echo "-G Ninja"
  fi
}
