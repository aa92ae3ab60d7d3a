#!/usr/bin/env bash
# The race frame asks GL nothing it could know, never waits for the GPU and hands the driver its data without
# a round trip per draw: bench_race_frame with the shipped and with the lowest settings, each as a graphics
# processor and as a software renderer runs them, and the title menu's frame, the GL call count preloaded
# (bench/gl_call_count.c, built as BUILD_FOLDER/checks/gl_call_count.so), each frame ending at its buffer
# swap. After the race (or the menu) has opened and settled, no frame may make a call that waits for the GPU
# (glFinish, glClientWaitSync, query results, buffer reads, pixels read into client memory) nor more than 10
# state queries (glGet*, glIs*, glCheckFramebufferStatus, glGetError), nor attach a texture to a framebuffer
# (glFramebufferTexture*: its framebuffers hold what they draw into from when they are made) nor set a texture
# parameter (glTexParameter*: set when the texture is made) nor make or delete a GL object (glGen*, glCreate*,
# glDelete*: made with the graphics context); and no race frame may map buffers or re-specify them
# (glBufferData) more than 4 times in all. The race slides: the recorded run's first 180 fixed steps are
# simulated without drawing, then the car is held at full throttle and full lock, so its rear wheels lay skid
# marks in every counted frame. scripts/checks/gl_calls.py judges each run. A few frames are enough: the
# steady frame repeats. The runs share one X server, started once.
set -euo pipefail
check_name=gl-calls
here="$(cd "$(dirname "$0")/../.." && pwd)"
: "${1:?usage: $(basename "$0") BUILD_FOLDER}"
bench="$1/bench/bench_race_frame"
count="$1/checks/gl_call_count.so"
# Said before an X server is started for nothing.
[ -x "$bench" ] || { echo "$check_name: no $bench" >&2; exit 1; }
[ -e "$count" ] || { echo "$check_name: no $count (build the gl_call_count target)" >&2; exit 1; }
if [ -z "${GL_CALLS_X_SERVER:-}" ]; then
  exec bash "$here/scripts/lib/with-x-server.sh" -- env GL_CALLS_X_SERVER=1 bash "$here/scripts/checks/gl-calls.sh" "$@"
fi
source "$here/scripts/lib/check_start.sh"
check_start "$@"
bench="$build/bench/bench_race_frame"
count="$build/checks/gl_call_count.so"
source "$here/scripts/lib/driver_preload.sh"
# The sanitizer runtime stays first; the count goes right after it.
preload="$(with_frame_lock "$(driver_preload "$bench")" "$count")"
# The first swap opens the race; the warm-up frames let everything made on first use be made.
warm_up=8
frames=4

# Both settings as a graphics processor runs them and as a software renderer runs them (its own savings,
# bloom's buffer copy among them), whatever this machine's renderer is judged; then the title menu. The
# limits, in gl_calls.py's order: state queries, uploads, attachments, texture parameters, objects made or
# deleted.
race_limits=(10 4 0 0 0)
title_limits=(10 - 0 0 0)
status=0
for run in shipped:hardware lowest:hardware shipped:software lowest:software title:hardware; do
  settings="${run%:*}"
  kind="${run#*:}"
  label="$settings"
  [ "$kind" = software ] && label="$settings, software renderer"
  # At about 30 mph, 0.4 s before the counted frames: sliding by then, and still when they end.
  option=(--slide-from 180)
  limits=("${race_limits[@]}")
  [ "$settings" = lowest ] && option+=(--lowest)
  [ "$settings" = title ] && { option=(--title); label="title menu"; limits=("${title_limits[@]}"); }
  report="$work/$settings-$kind.txt"
  # The benchmark reads the data from the repository's root.
  if ! (cd "$here" && timeout "$hang_limit" \
      env LD_PRELOAD="$preload" GL_CALL_COUNT_FILE="$report" GL_CALL_COUNT_SKIP=$((warm_up + 1)) \
      VANTORRA_RENDERER_KIND="$kind" "$bench" --warm-up "$warm_up" --frames "$frames" "${option[@]}") \
      > "$work/$settings-$kind.log" 2>&1; then
    echo "$check_name: $label: the benchmark failed" >&2
    tail -n 40 "$work/$settings-$kind.log" >&2
    status=1
    continue
  fi
  python3 -B "$here/scripts/checks/gl_calls.py" "$label" "$report" "${limits[@]}" || status=1
done
exit "$status"
