#!/usr/bin/env bash
# Builds the libFuzzer targets of the data-file readers with clang (ASan and UBSan) in build/fuzz
# and runs each for a fixed time, seeded from a copy of tests/fixtures/data/ (tests/fixtures/meshes/
# for the mesh readers). A crash or a broken round trip fails the step; the input is kept under
# build/fuzz/artifacts/ and printed in hex so it can be committed to the hostile/ folder of the seeds,
# where the GoogleTest regression tests replay it.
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
readers="json_reader binary_reader binary_mesh_reader text_mesh_reader"
# shellcheck disable=SC2046
cmake --build "$build" --target $(printf 'fuzz_%s ' $readers) -j"$(nproc)"

artifacts="$build/artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
for reader in $readers; do
  corpus="$work/$reader"
  mkdir -p "$corpus"
  seeds=tests/fixtures/data
  case "$reader" in *mesh_reader) seeds=tests/fixtures/meshes ;; esac
  find "$seeds" -type f -exec cp {} "$corpus"/ \;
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
exit "$status"
