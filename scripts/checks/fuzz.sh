#!/usr/bin/env bash
# Builds the libFuzzer targets of the data-file readers with clang (ASan and UBSan) in build/fuzz
# and runs each for a fixed time, seeded from a copy of tests/fixtures/data/ (the cutscene script
# reader from the credits and tests/fixtures/cutscenes/, under Xvfb). A crash or a broken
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

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTORRA_FUZZ=ON -DVANTORRA_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_json_reader fuzz_binary_reader fuzz_cutscene_script -j"$(nproc)"

artifacts="$build/artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
for reader in json_reader binary_reader; do
  corpus="$work/$reader"
  mkdir -p "$corpus"
  find tests/fixtures/data -type f -exec cp {} "$corpus"/ \;
  echo "== fuzz_$reader for ${seconds}s"
  # Standard output is closed for the target: error reports of bad input would flood the log.
  if "$build/fuzz/fuzz_$reader" -max_total_time="$seconds" -close_fd_mask=1 \
      -artifact_prefix="$artifacts/$reader-" "$corpus" >"$work/$reader.log" 2>&1; then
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
# The cutscene script reader draws, so it runs in a private X server; seeded with the game's credits.
corpus="$work/cutscene_script"
mkdir -p "$corpus"
cp data/credits/credits.json tests/fixtures/cutscenes/*.json "$corpus"/
echo "== fuzz_cutscene_script for ${seconds}s"
if LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" xvfb-run -a -s "-screen 0 640x480x24" \
    "$build/fuzz/fuzz_cutscene_script" -max_total_time="$seconds" -close_fd_mask=1 -max_len=8192 \
    -artifact_prefix="$artifacts/cutscene_script-" "$corpus" >"$work/cutscene_script.log" 2>&1 </dev/null; then
  grep -E "^Done [0-9]+ runs" "$work/cutscene_script.log" || true
else
  status=1
  tail -n 60 "$work/cutscene_script.log"
  for input in "$artifacts/cutscene_script"-*; do
    [ -e "$input" ] || continue
    echo "-- $input"
    od -An -tx1 -v "$input" | head -n 64
  done
fi
exit "$status"
