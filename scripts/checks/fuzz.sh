#!/usr/bin/env bash
# Builds the libFuzzer targets of the data-file readers with clang (ASan and UBSan) in a build folder of its
# own, BUILD_FOLDER/checks/fuzz/, and runs each for a fixed time, seeded from a copy of its fixture folders.
# A crash or a broken round trip fails the step; the input is kept under BUILD_FOLDER/checks/fuzz/artifacts/
# and printed in hex so it can be committed to the hostile/ folder of its seeds, where the GoogleTest
# regression tests replay it.
# The targets run side by side, as many as there are cores; an input that takes more than 10 s counts
# as a hang, and a run that outlives its time by a minute is stopped and fails.
# A compiler warning fails the build. Needs the Debian packages clang and libclang-rt-14-dev.
# VANTORRA_FUZZ_SECONDS changes the time.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
source "$here/scripts/lib/fuzz_runs.sh"
# The clang build only lives below the folder, so a folder that does not exist yet is made.
[ -z "${1:-}" ] || mkdir -p "$1"
check_start "$@"
cd "$here"

# 15 s each, as many at once as there are cores: on two cores every two targets add about 16 s.
seconds="${VANTORRA_FUZZ_SECONDS:-15}"
fuzz_build="$build/checks/fuzz"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: clang++ not found; install the Debian packages clang and libclang-rt-14-dev" >&2
  exit 1
fi

# Each line: target name (with ":N" when N seconds are enough for it), "x" when it draws and needs an X
# server (else "-"), seed files and folders.
fuzzers=(
  "json_reader - tests/fixtures/data"
  "binary_reader - tests/fixtures/data"
  "binary_mesh_reader - tests/fixtures/meshes"
  "text_mesh_reader - tests/fixtures/meshes"
  "cutscene_script x data/credits/credits.json tests/fixtures/cutscenes"
  "ghost_reader - tests/fixtures/racing/ghosts"
  "recorded_controller_reader - tests/fixtures/racing/recorded_inputs"
  "track_reader - data/tracks tests/fixtures/tracks"
  "track_catalogue - data/track_segments/track_segments_list.json data/track_objects/track_objects_list.json tests/fixtures/tracks"
  "player_profile - tests/fixtures/saves/profiles"
  "user_settings - tests/fixtures/saves/settings"
  "pending_queue - tests/fixtures/saves/queues"
  "wav_reader - tests/fixtures/audio"
  "audio_stream - tests/fixtures/audio_streams"
  "image_decoder - tests/fixtures/images"
  "sprite_sheet x tests/fixtures/sprite_sheets"
  "material_file x data/materials tests/fixtures/materials"
  "particle_sheet x data/particles.json tests/fixtures/particle_sheets"
  "audio_event_table - data/audio/audio_events.json tests/fixtures/audio_events"
  "animation_file - tests/fixtures/animations"
  # Small readers: 5 s each, the three together no longer than one target above.
  "gamepad_mapping_lines:5 - tests/fixtures/gamepad_mappings"
  "command_line:5 - tests/fixtures/command_lines"
  "content_marker:5 - tests/fixtures/content_markers"
)

targets=()
for line in "${fuzzers[@]}"; do
  read -r name _ <<< "$line"
  targets+=("fuzz_${name%%:*}")
done
generator=()
if [ ! -e "$fuzz_build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
# The build type's own flags give way to the targets' (fuzz/CMakeLists.txt): line tables, -O1. Warnings are
# errors, as in the test build: clang warns of other things than g++.
CC=clang CXX=clang++ cmake -S . -B "$fuzz_build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" -DVANTORRA_FUZZ=ON -DVANTORRA_TESTS=OFF -DVANTORRA_LLD=ON -DVANTORRA_WERROR=ON >/dev/null
cmake --build "$fuzz_build" --target "${targets[@]}" -j"$(nproc)"
# Its libraries are compiled in units too: the same rule for their file-local names as in the test build.
python3 scripts/check_unity_names.py "$here" "$fuzz_build/unity_targets.txt"

# Absolute (as check_start made the build folder): some targets change their working directory.
artifacts="$fuzz_build/artifacts"
mkdir -p "$artifacts"

run_fuzzers "$fuzz_build/fuzz" "$artifacts" "$seconds" "${fuzzers[@]}"
