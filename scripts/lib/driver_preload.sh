# Sourced by the end-to-end checks.
# driver_preload PROGRAM prints the LD_PRELOAD list for running PROGRAM under Xvfb. Mesa unloads its
# software driver when the display closes, and the driver's own leaks then show up under an unknown
# module the leak suppression list cannot name; keeping the driver loaded lets the list recognise
# them. The sanitizer runtime, when the program has one, must stay first in the preload.
driver_preload() {
  local program="$1" driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so asan
  [ -e "$driver" ] || return 0
  asan="$(ldd "$program" | awk '/libasan/ { print $3 }')"
  echo "${asan:+$asan:}$driver"
}
# with_library PRELOAD LIBRARY prints the list with LIBRARY added after the sanitizer runtime, which must stay
# first.
with_library() {
  case "$1" in
    *libasan*) echo "${1%%:*}:$2:${1#*:}" ;;
    *) echo "$2${1:+:$1}" ;;
  esac
}
# with_frame_lock PRELOAD LOCK: the same for the frame lock (tests/checks/frame_lock.c, built as
# BUILD_FOLDER/checks/frame_lock.so).
with_frame_lock() {
  with_library "$@"
}
