#!/usr/bin/env bash
# Starts the game with things in the player's files' places that it must not read as they are, as a player's
# machine can leave them, and requires that nothing the player kept is lost and nothing waits:
#  unreadable  run as an ordinary user, a profile and settings left owned by root at mode 000 (as one run under
#              sudo leaves them): the title names both files on screen, stderr and the log give the system's
#              reason, and at exit neither is written over (same bytes, owner and mode); status 0.
#  fifos       a FIFO with no writer as the start folder's settings, the profile, the leaderboard queue and the
#              diagnostics layout: the window comes (no open waits on them), each is reported by name and
#              kind, SIGTERM ends the game (its clean shut-down, no wait) with status 0, and every FIFO is
#              still a FIFO.
#  huge        the start folder's settings a link to /dev/zero, and a profile of 100 MB of garbage: the link
#              is reported as a device and left alone, the profile is moved aside as user.dat.damaged with all
#              its bytes and a new one saved; the game stays small.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
check_start "$@"

game="$build/source/vantorra"
source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$game")"
# The ordinary user's run must reach the game, its content and the scratch folder.
chmod 755 "$work"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
game="$1"; here="$2"; work="$3"; preload="$4"
source "$here/scripts/lib/hang_limit.sh"

fail() { echo "odd-files: $*" >&2; [ -f "$work/out.txt" ] && tail -n 40 "$work/out.txt" >&2; exit 1; }
user() { echo "$1/Quillmoss/VantorraDemo"; }

# start NAME CONFIG [AS...]: starts the game in the folder NAME (its start folder, with the content linked in)
# with that configuration folder, as the given command prefix (setpriv for the ordinary user), output in
# NAME.txt; the process is in pid.
start() {
  local name="$1" config="$2"
  shift 2
  mkdir -p "$work/$name"
  [ -e "$work/$name/data" ] || ln -s "$here/data" "$work/$name/data"
  (cd "$work/$name" && exec "$@" env LD_PRELOAD="$preload" XDG_CONFIG_HOME="$config" HOME="$config" "$game") \
    > "$work/$name.txt" 2>&1 &
  pid=$!
  wait_for python3 "$here/scripts/checks/game_window.py" find > "$work/window.txt" ||
    { kill -9 "$pid"; fail "$name: no game window (an open that waits holds the start)"; }
}

# ended NAME: waits for the game to end; its status in status.
ended() {
  status=0
  wait_for is_gone "$pid" || { kill -9 "$pid"; fail "$1: the game did not end"; }
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "$1: the game ended with status $status"
  grep -q "Clean shutdown." "$work/$1.txt" || fail "$1: no clean shutdown"
}

said() { grep -qF "$2" "$work/$1.txt" || fail "$1: stderr and the log lack \"$2\""; }
state() { stat -c '%U %a %s' "$1"; md5sum < "$1"; }

# ---- unreadable: as an ordinary user, files owned by root at mode 000 ----
config="$work/unreadable-config"
folder="$(user "$config")"
mkdir -p "$folder/saves"
printf 'a profile the player keeps' > "$folder/saves/user.dat"
printf '{"window_width": 640, "window_height": 360}\n' > "$folder/user_settings.cfg"
chown -R 65534:65534 "$config"
chown 0:0 "$folder/saves/user.dat" "$folder/user_settings.cfg"
chmod 000 "$folder/saves/user.dat" "$folder/user_settings.cfg"
before="$(state "$folder/saves/user.dat"; state "$folder/user_settings.cfg")"
start unreadable "$config" setpriv --reuid=65534 --regid=65534 --clear-groups
python3 "$here/scripts/checks/play_game.py" title "$work" "$folder" > /dev/null || fail "unreadable: the title did not come"
# The notice stands at the top left, on the sky of the title picture.
import -window root "$work/title.ppm"
read -r x y _ _ < "$work/window.txt"
notice="$(python3 "$here/scripts/checks/screen_pixels.py" "$work/title.ppm" "$x" "$y" --differ "20,20,560,150" 111,195,239)"
if [ -n "${ODD_FILES_SHOTS:-}" ]; then convert "$work/title.ppm" "$ODD_FILES_SHOTS/unreadable-title.png"; fi
[ "$notice" -gt 2000 ] || fail "unreadable: the title shows no notice of the files ($notice pixels)"
python3 "$here/scripts/checks/game_window.py" close || fail "unreadable: no window to close"
ended unreadable
said unreadable "saves/user.dat\" cannot be read: Permission denied."
said unreadable "user_settings.cfg\" cannot be read: Permission denied."
[ "$(state "$folder/saves/user.dat"; state "$folder/user_settings.cfg")" = "$before" ] ||
  fail "unreadable: a file the game could not read was written over"
echo "odd-files: unreadable: both files named on the title, on stderr and in the log; neither written over"

# ---- fifos: FIFOs with no writer in four places, then SIGTERM ----
config="$work/fifos-config"
folder="$(user "$config")"
mkdir -p "$folder/saves" "$folder/leaderboards" "$folder/diagnostics" "$work/fifos"
fifos=("$work/fifos/user_settings.cfg" "$folder/saves/user.dat" "$folder/leaderboards/pending.zip"
  "$folder/diagnostics/diagnostic_settings.txt")
for fifo in "${fifos[@]}"; do mkfifo "$fifo"; done
start fifos "$config"
sleep 1
kill -TERM "$pid"
sent="$(date +%s%N)"
ended fifos
# Ending takes its clean shut-down (saves, the graphics and audio torn down), which a busy machine of two
# cores stretches to a few seconds: the bound is what no wait on a FIFO could meet.
took=$(( ($(date +%s%N) - sent) / 1000000 ))
[ "$took" -le 10000 ] || fail "fifos: the game took $took ms to end after SIGTERM"
for fifo in "${fifos[@]}"; do
  said fifos "\"$fifo\" is a FIFO, not a file."
  [ -p "$fifo" ] || fail "fifos: $fifo is no longer a FIFO"
done
echo "odd-files: fifos: four FIFOs reported and left as they were; SIGTERM ended the game in $took ms"

# ---- huge: settings linked to /dev/zero, a profile of 100 MB ----
config="$work/huge-config"
folder="$(user "$config")"
mkdir -p "$folder/saves" "$work/huge"
ln -s /dev/zero "$work/huge/user_settings.cfg"
head -c 100000000 /dev/urandom > "$work/garbage"
cp "$work/garbage" "$folder/saves/user.dat"
start huge "$config"
python3 "$here/scripts/checks/game_window.py" close || fail "huge: no window to close"
ended huge
said huge "user_settings.cfg\" is a character device, not a file."
said huge "saves/user.dat\" is larger than 1 MiB (100000000 bytes)"
[ "$(readlink "$work/huge/user_settings.cfg")" = /dev/zero ] || fail "huge: the link to /dev/zero was replaced"
cmp -s "$work/garbage" "$folder/saves/user.dat.damaged" || fail "huge: user.dat.damaged does not hold the profile's bytes"
[ "$(stat -c %s "$folder/saves/user.dat")" -lt 1000000 ] || fail "huge: no new profile was saved"
echo "odd-files: huge: the device link left alone, the 100 MB profile moved aside whole, a new one saved"
INSIDE

timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -screen 0 1280x720x24 -- bash "$work/inside.sh" "$game" "$here" "$work" "$preload"
