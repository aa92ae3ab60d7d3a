#!/usr/bin/env bash
# Starts the game with faults in the player's data folder, closes its window as a window manager would
# (WM_DELETE_WINDOW) and requires that it ends by itself with status 0 and "Clean shutdown." without losing
# what the player had:
#  full, read-only
#           the data folder is a small tmpfs, filled up or read-only, mounted in a mount namespace of the
#           check's own (where mounting is not allowed, the game runs under a file-size limit of 0 instead):
#           every save fails and is logged, and the settings and profile already there stay as they were;
#  damaged  a profile with a flipped bit in a track's path and one in a best time, settings that are not
#           JSON, a temporary file of a killed save and the previous run's log: the damaged files are kept
#           as <name>.damaged, the temporary file goes, the previous log is kept, and new files are saved;
#  window   settings that ask for a window of 100000x100000: it opens at the screen's size, which is saved.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
check_start "$@"

game="$build/source/vantorra"
source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$game")"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
game="$1"; here="$2"; work="$3"; preload="$4"
mkdir -p "$work/run"
ln -s "$here/data" "$work/run/data"

fail() { echo "player-files: $*" >&2; [ -f "$work/out.txt" ] && tail -n 40 "$work/out.txt" >&2; exit 1; }

# play CONFIG [LIMIT]: starts the game with that configuration folder (under a file-size limit when
# given), waits for its window, closes it through the window manager's protocol and gives the status. The
# game's output goes through a pipe, which no file-size limit stops, into out.txt.
play() {
  local config="$1" limit="${2:-}" pid reader status=0
  rm -f "$work/out.pipe"
  mkfifo "$work/out.pipe"
  cat "$work/out.pipe" > "$work/out.txt" &
  reader=$!
  (cd "$work/run" && if [ -n "$limit" ]; then ulimit -f "$limit"; fi &&
    exec env LD_PRELOAD="$preload" XDG_CONFIG_HOME="$config" "$game") > "$work/out.pipe" 2>&1 &
  pid=$!
  for _ in $(seq 1 600); do
    python3 "$here/scripts/checks/game_window.py" find > "$work/window.txt" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  python3 "$here/scripts/checks/game_window.py" close || { kill "$pid"; wait "$pid" || true; fail "no window to close"; }
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the game did not close after WM_DELETE_WINDOW"; }
  wait "$pid" || status=$?
  wait "$reader" || true
  echo "$status"
}

user() { echo "$1/Quillmoss/VantorraDemo"; }

# A version 6 profile: track 1 finished in 30 s, track 2 unlocked, both matched to the game's tracks by path.
write_profile() {
  python3 - "$1" "${2:-}" <<'PY'
import struct, sys
path, damage = sys.argv[1], sys.argv[2]
records = []
for number, stem, state, best in [(1, "steady_state_driving", 2, 30000), (2, "conetastic", 1, 0)]:
    track = ("data/tracks/demo_" + stem + ".trk").encode()
    if damage and number == 2:
        track = track.replace(b"conetastic", b"coneta{tic")   # one flipped bit
    record = bytearray(2640)
    record[0:len(track)] = track
    struct.pack_into("<iIIIIIIB", record, 320, 1, 0, 0, 0, best, 0, best, state)
    if damage and number == 1:
        record[336 + 3] ^= 0x80                                # the best time's top bit
    records.append(bytes(record))
name = b"Tester".ljust(32, b"\0")
with open(path, "wb") as out:
    out.write(struct.pack("<I", 6) + name + bytes(16) + struct.pack("<I", len(records)) + b"".join(records))
PY
}

# ---- full and read-only: every save fails; nothing the player had is lost ----
# faulty FAULT: the data folder, holding settings and a profile, on a small tmpfs that is filled up (full)
# or made read-only, in a mount namespace of the check's own; without mounts, a file-size limit of 0.
faulty() {
  local fault="$1" folder="$work/$1" how status
  mkdir -p "$(user "$folder")/saves"
  printf '{"music_volume": 0.3, "window_width": 640, "window_height": 360}\n' > "$work/user_settings.cfg"
  write_profile "$work/user.dat"
  cat > "$work/faulty.sh" <<FAULTY
set -euo pipefail
$(declare -f user play fail)
game="$game"; here="$here"; work="$work"; preload="$preload"
mount -t tmpfs -o size=256k tmpfs "$folder"
mkdir -p "\$(user "$folder")/saves"
cp "$work/user_settings.cfg" "\$(user "$folder")/"
cp "$work/user.dat" "\$(user "$folder")/saves/"
if [ "$fault" = full ]; then
  dd if=/dev/zero of="$folder/.filler" bs=4k 2>/dev/null || true
else
  mount -o remount,ro "$folder"
fi
play "$folder" > "$work/status.txt"
cp -a "$folder" "$work/after"
FAULTY
  rm -rf "$work/after"
  if unshare -m --propagation private sh -c "mount -t tmpfs -o size=64k tmpfs '$folder'" 2>/dev/null; then
    unshare -m --propagation private bash "$work/faulty.sh"
    how="a $fault tmpfs"
  else
    cp "$work/user_settings.cfg" "$(user "$folder")/"
    cp "$work/user.dat" "$(user "$folder")/saves/"
    play "$folder" 0 > "$work/status.txt"
    cp -a "$folder" "$work/after"
    how="a file-size limit of 0"
  fi
  status="$(cat "$work/status.txt")"
  [ "$status" = 0 ] || fail "$fault: the game ended with status $status"
  grep -q "Clean shutdown." "$work/out.txt" || fail "$fault: no clean shutdown"
  grep -q 'Failed to save the settings at: ' "$work/out.txt" || fail "$fault: the failed settings save was not logged"
  grep -q 'Unable to save the user profile at ' "$work/out.txt" || fail "$fault: the failed profile save was not logged"
  grep -q 'Failed to save the pending leaderboard queue' "$work/out.txt" || fail "$fault: the failed queue save was not logged"
  cmp -s "$work/user_settings.cfg" "$(user "$work/after")/user_settings.cfg" || fail "$fault: the settings changed"
  cmp -s "$work/user.dat" "$(user "$work/after")/saves/user.dat" || fail "$fault: the profile changed"
  [ -z "$(find "$work/after" -name '*.tmp.*')" ] || fail "$fault: temporary files were left behind"
  echo "player-files: $fault ($how): status 0, every failed save logged, the player's files unchanged"
}
faulty full
faulty read-only

# ---- damaged: the files are kept as they were, the game saves good ones ----
damaged="$work/damaged"
folder="$(user "$damaged")"
mkdir -p "$folder/saves" "$folder/diagnostics"
write_profile "$folder/saves/user.dat" damage
printf '{"music_volume": 0.3, "control_throttle": "W",}\n' > "$folder/user_settings.cfg"
echo "the previous run's log" > "$folder/diagnostics/debug_log.txt"
sh -c 'exit 0' & gone=$!; wait "$gone"
echo "half a save" > "$folder/saves/user.dat.tmp.$gone.0"
cp "$folder/saves/user.dat" "$folder/user_settings.cfg" "$work/"
status="$(play "$damaged")"
[ "$status" = 0 ] || fail "damaged: the game ended with status $status"
log="$folder/diagnostics/debug_log.txt"
tail -n 1 "$log" | grep -qx "Clean shutdown." || fail "damaged: the log does not end with the clean shutdown line"
[ "$(cat "$folder/diagnostics/debug_log.previous.txt")" = "the previous run's log" ] || fail "damaged: the previous log was not kept"
cmp -s "$work/user.dat" "$folder/saves/user.dat.damaged" || fail "damaged: no user.dat.damaged as the profile was"
cmp -s "$work/user_settings.cfg" "$folder/user_settings.cfg.damaged" || fail "damaged: no user_settings.cfg.damaged"
for line in "matches no track; its progress is dropped." "in the user profile, which no race takes; it is dropped." \
  "it is not JSON: parse error at line 1" "left behind by a save that did not finish."; do
  grep -qF "$line" "$log" || fail "damaged: the log lacks \"$line\""
done
[ ! -e "$folder/saves/user.dat.tmp.$gone.0" ] || fail "damaged: the killed save's temporary file is still there"
[ "$(stat -c %s "$folder/saves/user.dat")" = 26456 ] || fail "damaged: no new profile was saved"
python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$folder/user_settings.cfg" || fail "damaged: the new settings are not JSON"
echo "player-files: damaged: status 0, the damaged profile and settings kept as .damaged, new ones saved"

# ---- window: a size no screen has opens and is saved at the screen's ----
window="$work/window"
mkdir -p "$(user "$window")"
printf '{"window_width": 100000, "window_height": 100000, "window_position_x": 0, "window_position_y": 0}\n' \
  > "$(user "$window")/user_settings.cfg"
status="$(play "$window")"
[ "$status" = 0 ] || fail "window: the game ended with status $status"
read -r _ _ width height < "$work/window.txt"
[ "$width" = 1024 ] && [ "$height" = 768 ] || fail "window: opened at ${width}x${height}, not the screen's 1024x768"
python3 - "$(user "$window")/user_settings.cfg" <<'PY' || fail "window: the saved size is not the screen's"
import json, sys
settings = json.load(open(sys.argv[1]))
sys.exit(0 if (settings["window_width"], settings["window_height"]) == (1024, 768) else 1)
PY
echo "player-files: window: 100000x100000 opened and saved as 1024x768"
INSIDE

timeout 300 bash "$here/scripts/lib/with-x-server.sh" -screen 0 1024x768x24 -- bash "$work/inside.sh" "$game" "$here" "$work" "$preload"
