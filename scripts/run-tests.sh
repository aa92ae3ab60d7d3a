#!/usr/bin/env bash
# Installs the dependencies, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings as errors) and runs every test:
# the GoogleTest suites, "vantorra --test" and the end-to-end checks, all
# inside a private X server so window, GL and audio code runs for real.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/ci
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORRA_SANITIZE=ON -DVANTORRA_WERROR=ON
cmake --build "$build" -j"$(nproc)"

export ALSOFT_DRIVERS=null
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
log="$build/ctest-output.txt"
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" 2>&1 | tee "$log"
# A test that skips itself (no display, no GL context) has not shown anything: count it as a failure.
if grep -q "(Skipped)" "$log"; then
  echo "Some tests were skipped; every test must run here:"
  grep "(Skipped)" "$log"
  exit 1
fi

for check in scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  echo "== $check"
  bash "$check" "$build"
done
