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

# Line tables only (-g1): enough for sanitizer reports, and much less to compile and link. -Og compiles in
# about two thirds of -O2's time; the tests spend their time in the software renderer, not in our code, and
# take about as long.
build=build/ci
# The configure, the build and the tests write only into the build folder: the clone is listed before and
# compared after each.
clone_before=$(mktemp)
clone_listing "$build" > "$clone_before"
stage "configure" cmake -S . -B "$build" $(generator_options "$build") -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTORRA_SANITIZE=ON -DVANTORRA_WERROR=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-Og -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-Og -g1 -DNDEBUG"
stage "build" cmake --build "$build" -j"$(nproc)"
stage "clone unchanged by the build" clone_unchanged "$build" "$clone_before"

export ALSOFT_DRIVERS=null
source scripts/lib/sanitizer_env.sh
# The software renderer starts a thread per core of the machine, not of the cores this run may use: on two
# cores of a larger machine its extra threads cost a sixth of the tests' processor time and draw nothing
# more. The pictures do not depend on it.
export LP_NUM_THREADS="${LP_NUM_THREADS:-$(nproc)}"

stage "tests" run_test_suites "$build"
stage "clone unchanged by the tests" clone_unchanged "$build" "$clone_before"
rm -f "$clone_before"

# Two or more at a time, each in its own X server and scratch folder (scripts/lib/ci_checks.sh).
run_checks "$build" scripts/checks/*.sh
