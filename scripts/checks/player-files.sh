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
#  window   settings that ask for a window of 11520x2160 (the largest they allow): it opens at the screen's
#           size, which is saved; settings that place the window off every screen (5000,3000; 60000,60000):
#           it opens centred on the screen, which is saved.
# And the starts that must end at once, each with a message on standard error and in a message window that
# the check finds on screen, sees text in (screenshot) and closes with Enter, then status 1 (a start that
# opens a game window of its own instead, or ends without its message, fails the check at once):
#  second copy  a second start on the same data folder while the first runs: nothing written, the first
#               copy's log not rotated, and the first copy still ends cleanly;
#  no content   a start whose VANTORRA_CONTENT names a folder without the game's content: the message names
#               it, and nothing is written, not even the data folder;
#  bad data     a sprite sheet missing from data/: the error is shown, and nothing is saved;
#  audio error  the race's music file cut mid-way while the music plays, which the music reaches seconds later:
#               the audio thread's error is shown (by
#               the main thread) naming the damaged music file, the log names it and the error's file from
#               the repository (source/...), and the settings and profile, which a clean shut-down would
#               save again, are left exactly as they were; a save of the settings that the main thread makes
#               after the audio thread handed its error over (on cue, see below) is refused and logged.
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
source "$here/scripts/lib/hang_limit.sh"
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
  for _ in $(seq 1 "$hang_tenths"); do
    python3 "$here/scripts/checks/game_window.py" find > "$work/window.txt" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  python3 "$here/scripts/checks/game_window.py" close || { kill "$pid"; wait "$pid" || true; fail "no window to close"; }
  for _ in $(seq 1 "$hang_tenths"); do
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
source "$here/scripts/lib/hang_limit.sh"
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
printf '{"window_width": 11520, "window_height": 2160, "window_position_x": 0, "window_position_y": 0}\n' \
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
echo "player-files: window: 11520x2160 opened and saved as 1024x768"

# ---- window off every screen: it opens centred on the screen, and that is saved ----
for place in "5000 3000" "60000 60000"; do
  read -r x y <<< "$place"
  away="$work/away$x"
  mkdir -p "$(user "$away")"
  printf '{"window_width": 640, "window_height": 360, "window_position_x": %s, "window_position_y": %s}\n' "$x" "$y" \
    > "$(user "$away")/user_settings.cfg"
  status="$(play "$away")"
  [ "$status" = 0 ] || fail "away $place: the game ended with status $status"
  read -r wx wy width height < "$work/window.txt"
  [ "$wx $wy $width $height" = "192 204 640 360" ] || fail "away $place: opened at $wx,$wy ${width}x${height}, not centred"
  python3 - "$(user "$away")/user_settings.cfg" <<'PY' || fail "away $place: the saved place is not the centred one"
import json, sys
settings = json.load(open(sys.argv[1]))
sys.exit(0 if (settings["window_position_x"], settings["window_position_y"]) == (192, 204) else 1)
PY
  echo "player-files: window at $place: opened and saved centred at 192,204"
done

# ---- starts that must end at once with a message ----
# answer_message TITLE CASE PID WINDOWS: finds the message window titled TITLE of the start PID, takes a
# screenshot and requires text in the window (dark pixels on its white), then presses Enter as the player
# would. Meanwhile WINDOWS game windows may be on the screen (the first copy's, the start's own before its
# error); one more means the start went on instead of stopping, and fails the case at once, as does its end
# without the message.
answer_message() {
  local title="$1" name="$2" pid="$3" windows="$4" x y width height text shown
  local deadline=$((SECONDS + hang_limit))
  until python3 "$here/scripts/checks/game_window.py" named "$title" > "$work/message.txt"; do
    shown="$(python3 "$here/scripts/checks/game_window.py" count "$title")" || shown=0
    if [ "$shown" -gt "$windows" ]; then
      kill "$pid" 2>/dev/null || true
      fail "$name: the start opened a game window ($shown on the screen) instead of showing its message"
    fi
    is_gone "$pid" && fail "$name: the start ended without showing its message"
    [ "$SECONDS" -lt "$deadline" ] || fail "$name: no message window titled \"$title\" came"
    sleep 0.1
  done
  read -r x y width height < "$work/message.txt"
  import -window root "$work/$name.ppm"
  if [ -n "${PLAYER_FILES_SHOTS:-}" ]; then convert "$work/$name.ppm" "$PLAYER_FILES_SHOTS/$name.png"; fi
  text="$(python3 "$here/scripts/checks/screen_pixels.py" "$work/$name.ppm" "$x" "$y" --differ "0,0,$width,$((height - 60))" 255,255,255)"
  [ "$text" -gt 100 ] || fail "$name: the message window shows no text ($text dark pixels)"
  python3 "$here/scripts/checks/xtest_input.py" key Return down key Return up
}

# ended PID CASE: waits for the game to end after its message was closed; its status goes into status (not
# through a command substitution, whose subshell cannot wait for the game).
ended() {
  status=0
  wait_for is_gone "$1" || { kill "$1"; fail "$2: the game did not end after its message was closed"; }
  wait "$1" || status=$?
}

start() {
  local folder="$1" config="$2" output="$3"
  (cd "$folder" && exec env LD_PRELOAD="$preload" XDG_CONFIG_HOME="$config" "$game") > "$output" 2>&1 &
}

# ---- second copy: a second start on the same data folder writes nothing and ends with status 1 ----
second="$work/second"
folder="$(user "$second")"
start "$work/run" "$second" "$work/first.txt"
first=$!
wait_for python3 "$here/scripts/checks/game_window.py" find > "$work/window.txt" || fail "second copy: the first copy's window did not come"
find "$folder" -type f ! -name debug_log.txt -exec md5sum {} + | sort > "$work/files-before.txt"
start "$work/run" "$second" "$work/second.txt"
copy=$!
answer_message Vantorra second-copy "$copy" 1
ended "$copy" "second copy"
[ "$status" = 1 ] || fail "second copy: it ended with status $status"
grep -qx "Vantorra is already running. Close the other copy first." "$work/second.txt" || fail "second copy: no message on standard error"
find "$folder" -type f ! -name debug_log.txt -exec md5sum {} + | sort > "$work/files-after.txt"
cmp -s "$work/files-before.txt" "$work/files-after.txt" || fail "second copy: it changed the data folder"
[ ! -e "$folder/diagnostics/debug_log.previous.txt" ] || fail "second copy: it rotated the first copy's log"
grep -q "Started: " "$folder/diagnostics/debug_log.txt" || fail "second copy: the first copy's log is gone"
python3 "$here/scripts/checks/game_window.py" close || fail "second copy: the first copy's window is gone"
ended "$first" "second copy (first)"
[ "$status" = 0 ] || fail "second copy: the first copy ended with status $status"
tail -n 1 "$folder/diagnostics/debug_log.txt" | grep -qx "Clean shutdown." || fail "second copy: the first copy did not shut down cleanly"
echo "player-files: second copy: message shown, status 1, nothing written; the first copy ended cleanly"

# ---- no content: a content variable naming a folder without the content says so, and where it looked ----
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && exec env LD_PRELOAD="$preload" XDG_CONFIG_HOME="$work/elsewhere-config" \
  VANTORRA_CONTENT="$work/elsewhere" "$game") > "$work/out.txt" 2>&1 &
pid=$!
answer_message Vantorra no-content "$pid" 0
ended "$pid" "no content"
[ "$status" = 1 ] || fail "no content: the game ended with status $status"
grep -qF "  $work/elsewhere/ (given by VANTORRA_CONTENT): no data/vantorra.version" "$work/out.txt" ||
  fail "no content: no message naming the folder on standard error"
[ ! -e "$work/elsewhere-config" ] || fail "no content: it wrote into the data folder"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "no content: it wrote into the folder it was started from"
echo "player-files: no content: message shown, status 1, nothing written"

# ---- bad data: a missing sprite sheet ends the game with its error shown, and nothing is saved ----
broken="$work/broken"
# The build's content folder (links to the repository's data/ and the build's version marker), less one file.
content="$(dirname "$game")/data"
mkdir -p "$broken/data/interface"
for entry in "$content"/*; do [ "$(basename "$entry")" = interface ] || ln -s "$entry" "$broken/data/"; done
for entry in "$content"/interface/*; do
  [ "$(basename "$entry")" = level_select_sheet.json ] || ln -s "$entry" "$broken/data/interface/"
done
start "$broken" "$work/broken-config" "$work/out.txt"
pid=$!
answer_message "Error Condition Triggered" missing-sheet "$pid" 1
ended "$pid" "bad data"
[ "$status" = 1 ] || fail "bad data: the game ended with status $status, not 1"
grep -q "Error Condition Triggered$" "$work/out.txt" || fail "bad data: no error on standard error"
grep -qF "The game reads its content from $(cd "$broken" && pwd -P)/. A file missing or damaged there is mended by installing the game again" "$work/out.txt" ||
  fail "bad data: the error does not name the content folder and what mends it"
grep -q "data/interface/level_select_sheet.json" "$(user "$work/broken-config")/diagnostics/debug_log.txt" ||
  fail "bad data: the log lacks the error"
[ ! -e "$(user "$work/broken-config")/user_settings.cfg" ] || fail "bad data: settings were saved after the error"
echo "player-files: bad data: the missing sprite sheet's error shown, status 1, nothing saved"

# ---- audio error, a save after the hand-over: saving stops when the error is handed over ----
# The main thread runs on from the audio thread's hand-over of its error to its next look for one (the rest of
# a frame), and the game saves nothing in that stretch by itself. tests/checks/hand_over_save.c, preloaded,
# makes it save its settings there: armed, it holds the main thread right after the frame's look for a
# handed-over error until the hand-over has come, then calls the game's settings save. That save must be
# refused, and logged as failed.
hand_over="$work/hand-over"
mkdir -p "$hand_over"
hand_over_save="$(dirname "$(dirname "$game")")/checks/hand_over_save.so"
[ -e "$hand_over_save" ] || fail "audio error: no $hand_over_save (build the hand_over_save target)"
source "$here/scripts/lib/driver_preload.sh"
preload="$(with_library "$preload" "$hand_over_save")"
export HAND_OVER_SAVE="$hand_over"
arm_save_after_hand_over() {
  : > "$hand_over/armed"
  local tenths=0
  until [ -e "$hand_over/held" ]; do
    tenths=$((tenths + 1))
    [ "$tenths" -le 600 ] || fail "audio error: the main thread was not held for the save within 60 s"
    sleep 0.1
  done
}
expect_save_after_hand_over_refused() {
  [ -e "$hand_over/not saved" ] ||
    fail "audio error: the save after the hand-over was not refused (noted: $(ls "$hand_over" | tr '\n' ' '))"
  grep -q 'Failed to save the settings at: ' "$work/out.txt" ||
    fail "audio error: the refused save after the hand-over was not logged"
}

# ---- audio error: the race's music goes bad while it plays ----
# The music files are copies of the game's; once the race has opened, and the game holds its music open for
# three looks in a row (not only while it loads the sounds at start-up), both are cut mid-way (a third in, some
# twenty seconds of music, well ahead of what has been played), as a copy or a download that stopped leaves a
# file: the end of what is left is a whole page, which the decoder would take for the end of the music if the
# stream had not noted the music's length when it opened. The window of
# 100000 x 100000 in the settings opens at the screen's size, which a clean shut-down would save: that save,
# and the profile's, must not happen.
sour="$work/sour"
mkdir -p "$sour/data/audio"
for entry in "$content"/*; do [ "$(basename "$entry")" = audio ] || ln -s "$entry" "$sour/data/"; done
for entry in "$content"/audio/*; do
  case "$(basename "$entry")" in
    menu_music.ogg | game_music_a.ogg) cp "$entry" "$sour/data/audio/" ;;
    *) ln -s "$entry" "$sour/data/audio/" ;;
  esac
done
config="$work/sour-config"
folder="$(user "$config")"
mkdir -p "$folder"
printf '{"window_width": 100000, "window_height": 100000}\n' > "$folder/user_settings.cfg"
start "$sour" "$config" "$work/out.txt"
pid=$!
# A game that never shows the error would wait for good: it must not outlive the check.
trap 'kill -9 "$pid" 2>/dev/null || true' EXIT
wait_for python3 "$here/scripts/checks/game_window.py" find > "$work/window.txt" || fail "audio error: no game window"
python3 "$here/scripts/checks/play_game.py" open-race "$work/audio-error" "$folder" Tester ||
  fail "audio error: the race did not open"
holds_music() { ls -l "/proc/$1/fd" 2>/dev/null | grep -qF "$sour/data/audio/game_music_a.ogg"; }
looks=0
music_held() { if holds_music "$pid"; then looks=$((looks + 1)); else looks=0; fi; [ "$looks" -ge 3 ]; }
wait_for music_held || fail "audio error: the race's music was never held open"
files_state() { for file in "$folder/user_settings.cfg" "$folder/saves/user.dat"; do
  if [ -e "$file" ]; then echo "$file $(stat -c %i "$file") $(md5sum < "$file")"; else echo "$file none"; fi; done; }
files_state > "$work/files-before.txt"
arm_save_after_hand_over
for music in game_music_a menu_music; do
  truncate -s "$(( $(stat -c %s "$sour/data/audio/$music.ogg") / 3 ))" "$sour/data/audio/$music.ogg"
done
answer_message "Error Condition Triggered" audio-error "$pid" 1
ended "$pid" "audio error"
trap - EXIT
[ "$status" = 1 ] || fail "audio error: the game ended with status $status, not 1"
expect_save_after_hand_over_refused
grep -q "Error Condition Triggered$" "$work/out.txt" || fail "audio error: no error on standard error"
grep -q "^FILE: source/moravel/audio/implementation/mvi_audio_stream.cpp\[" "$folder/diagnostics/debug_log.txt" ||
  fail "audio error: the log lacks the stream's error with its file from the repository"
# The player is told which music file is damaged, in the window (its text is on standard error) and the log:
# both are cut, and the menu's music, fading out, may meet its damage first.
for said in "$work/out.txt" "$folder/diagnostics/debug_log.txt"; do
  grep -qE 'The file "data/audio/(game_music_a|menu_music)[.]ogg" is damaged: ' "$said" ||
    fail "audio error: $(basename "$said") does not name the damaged music file"
done
files_state > "$work/files-after.txt"
cmp -s "$work/files-before.txt" "$work/files-after.txt" || fail "audio error: the settings or the profile were saved after the error"
grep -q "100000" "$folder/user_settings.cfg" || fail "audio error: the settings were saved after the error"
echo "player-files: audio error: the stream's error shown, status 1, nothing saved"
INSIDE

timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -screen 0 1024x768x24 -- bash "$work/inside.sh" "$game" "$here" "$work" "$preload"
