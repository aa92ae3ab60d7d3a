#!/usr/bin/env bash
# Installs the dependencies, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings as errors) and runs every test:
# the GoogleTest suites, "vantorra --test" and the end-to-end checks, all
# inside a private X server so window, GL and audio code runs for real.
# The elapsed and CPU time of each stage is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ci-stages.sh
trap print_stage_summary EXIT

stage "dependencies" bash scripts/install-deps.sh
use_compiler_cache

# Line tables only (-g1): enough for sanitizer reports, and much less to compile and link.
build=build/ci
stage "configure" cmake -S . -B "$build" $(generator_options "$build") -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTORRA_SANITIZE=ON -DVANTORRA_WERROR=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
stage "build" cmake --build "$build" -j"$(nproc)"

export ALSOFT_DRIVERS=null
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

# One test per core: the tests are mostly busy (software OpenGL, sanitizers), and the ones that wait
# for windows, timers or servers have deadlines that more tests per core would threaten.
run_test_suites() {
  local log="$build/ctest-output.txt"
  if ! xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)" 2>&1 | tee "$log"; then
    rerun_sanitizer_crashes "$log" || return 1
  fi
  # A test that skips itself (no display, no GL context) has not shown anything: count it as a failure.
  if grep -q "(Skipped)" "$log"; then
    echo "Some tests were skipped; every test must run here:"
    grep "(Skipped)" "$log"
    return 1
  fi
}
# LeakSanitizer's leak scan at exit sometimes crashes in its own thread-stopping tracer ("Tracer caught
# signal 11") while the software renderer's threads wind down: the test had passed, the scan never ran. When
# every failure is such a crash, the failed tests run once more; any other failure fails the run as it is.
rerun_sanitizer_crashes() {
  local log="$1" failed crashed failure='Test +#[0-9]+: .*\*\*\*'
  failed=$(grep -cE "$failure" "$log" || true)
  crashed=$(grep -c -- 'LeakSanitizer has encountered a fatal error' "$log" || true)
  [ "$failed" -gt 0 ] && [ "$failed" = "$crashed" ] || return 1
  echo "The leak scan crashed in $crashed test(s) that had passed; running them once more:"
  grep -E "$failure" "$log"
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --rerun-failed 2>&1 | tee -a "$log"
}
stage "tests" run_test_suites

for check in scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  stage "check $(basename "$check" .sh)" bash "$check" "$build"
done
