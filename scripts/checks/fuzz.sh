#!/usr/bin/env bash
# Builds the libFuzzer targets of the data-file readers with clang (ASan and UBSan) in build/fuzz
# and runs each for a fixed time, seeded from a copy of tests/fixtures/data/. A crash or a broken
# round trip fails the step; the input is kept under build/fuzz/artifacts/ and printed in hex so it
# can be committed to tests/fixtures/data/hostile/, where the GoogleTest regression test replays it.
# Needs the Debian packages clang and libclang-rt-14-dev. VANTORRA_FUZZ_SECONDS changes the time.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${VANTORRA_FUZZ_SECONDS:-30}"
build=build/fuzz

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: clang++ not found; install the Debian packages clang and libclang-rt-14-dev" >&2
  exit 1
fi

generator=()
if [ ! -e "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
CC=clang CXX=clang++ cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTORRA_FUZZ=ON -DVANTORRA_TESTS=OFF >/dev/null
readers=(json_reader binary_reader)
cmake --build "$build" --target "${readers[@]/#/fuzz_}" -j"$(nproc)"

artifacts="$build/artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The fuzzers run side by side, as many at once as there are cores; each reports when all are done.
running=0
for reader in "${readers[@]}"; do
  corpus="$work/$reader"
  mkdir -p "$corpus"
  find tests/fixtures/data -type f -exec cp {} "$corpus"/ \;
  echo "== fuzz_$reader for ${seconds}s"
  # Standard output is closed for the target: error reports of bad input would flood the log.
  ( code=0
    "$build/fuzz/fuzz_$reader" -max_total_time="$seconds" -close_fd_mask=1 \
      -artifact_prefix="$artifacts/$reader-" "$corpus" >"$work/$reader.log" 2>&1 || code=$?
    echo "$code" >"$work/$reader.status" ) &
  running=$((running + 1))
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
for reader in "${readers[@]}"; do
  echo "== fuzz_$reader"
  if [ "$(cat "$work/$reader.status")" = 0 ]; then
    grep -E "^Done [0-9]+ runs" "$work/$reader.log" || true
  else
    status=1
    tail -n 60 "$work/$reader.log"
    for input in "$artifacts/$reader"-*; do
      [ -e "$input" ] || continue
      echo "-- $input"
      od -An -tx1 -v "$input" | head -n 64
    done
  fi
done
exit "$status"
