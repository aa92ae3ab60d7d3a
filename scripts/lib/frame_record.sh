# Sourced by the checks that run a program with the frame lock's record of its frames: the lock preloaded
# (with_frame_lock in driver_preload.sh) and FRAME_LOCK_TIMES naming a file, without FRAME_LOCK_SOCKET. The
# program runs freely and the lock appends a line to the file for each frame once it is on the X server
# (tests/checks/frame_lock.c). Expects hang_limit.sh to be sourced.
#
# A frame that was being drawn at a moment may be the first recorded after it; the second was drawn wholly
# after it. So two frames after a key goes down, a frame has read it down (a program reads the keyboard once
# a frame), and two frames after the program told of a change, a frame on the screen shows it.

# frames_shown FILE prints how many frames the record holds.
frames_shown() {
  wc -l < "$1"
}

# await_frames FILE PID TOTAL waits until the record holds TOTAL frames, while the program PID runs (up to
# the hang limit); status 1 when the program ended short of them or the limit passed. A program that ends
# just after its last frame has still shown it.
await_frames() {
  local file="$1" pid="$2" total="$3" deadline=$((SECONDS + hang_limit))
  while [ "$(frames_shown "$file")" -lt "$total" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      [ "$(frames_shown "$file")" -ge "$total" ]
      return
    fi
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}
