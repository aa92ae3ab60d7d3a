#!/usr/bin/env bash
# The game installed as a player installs it, started as a desktop starts it, and removed again:
#  install    cmake --install of the build folder into a new prefix writes exactly the expected files (the
#             program, the content without its development files and with its version marker, the desktop
#             entry, the metainfo, the icons from 16 to 512 pixels, the manual page, copyright, changelog);
#             desktop-file-validate and appstreamcli validate --no-net pass on them, and the entry starts the
#             installed program;
#  command    --help and --version answer with status 0 without a display and without making the user
#             folder (so without its lock), and an unknown option ends with status 2, as does --test (the
#             built-in tests' data is not installed) with one line;
#  desktop    in a private X server under openbox, the installed game started through a link on PATH from an
#             empty folder reaches the title; its window has WM_CLASS "vantorra", "Vantorra", the version
#             banner as _NET_WM_NAME and an installed icon as _NET_WM_ICON (xprop); openbox's close (Alt+F4)
#             ends it with status 0 and "Clean shutdown.", and nothing was written into the folder it started
#             from or under the install;
#  no content VANTORRA_CONTENT naming an empty folder: the message names that folder, status 1;
#  uninstall  the uninstall target leaves nothing of the prefix.
# The Debian packages are made by scripts/build-deb.sh in scripts/checks/release-build.sh.
set -euo pipefail
check_name=install
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/check_start.sh"
check_start "$@"
source "$here/scripts/lib/install_check.sh"
for tool in desktop-file-validate appstreamcli openbox xprop xdotool; do
  command -v "$tool" > /dev/null || { echo "$check_name: $tool is not installed (scripts/install-deps.sh tests)" >&2; exit 1; }
done
fail() { echo "$check_name: $*" >&2; exit 1; }

# ---- install ----
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
installed_files_problems "$prefix" bin share/vantorra || fail "the installed files are not the expected ones"
entry="$prefix/share/applications/$app_id.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate found problems in $entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli found problems in the metainfo"
grep -qx "Exec=$prefix/bin/vantorra" "$entry" || fail "the desktop entry does not start the installed program"
grep -qx "StartupWMClass=Vantorra" "$entry" || fail "the desktop entry does not name the window's class"
echo "$check_name: installed $(find "$prefix" -type f | wc -l) files as expected; the desktop entry and metainfo are valid"

# ---- command line, without a display ----
program="$prefix/bin/vantorra"
mkdir -p "$work/empty" "$work/config"
answer() { # EXPECTED_STATUS OUTPUT ARGUMENT...
  local expected="$1" output="$2" status=0
  shift 2
  (cd "$work/empty" && env -u DISPLAY XDG_CONFIG_HOME="$work/config" "$program" "$@") > "$output" 2>&1 || status=$?
  [ "$status" = "$expected" ] || { cat "$output"; fail "$* ended with status $status, not $expected"; }
}
answer 0 "$work/help.txt" --help
grep -q "^Usage: vantorra \[--content DIR\]" "$work/help.txt" || fail "--help printed no usage"
answer 0 "$work/version.txt" --version
grep -qx "Vantorra! Demo v0.4.8-internal2" "$work/version.txt" || fail "--version printed \"$(cat "$work/version.txt")\""
answer 2 "$work/unknown.txt" --fullscreen
grep -qx 'vantorra: unknown option "--fullscreen"' "$work/unknown.txt" || fail "an unknown option is not named"
answer 2 "$work/test.txt" --test
[ "$(wc -l < "$work/test.txt")" = 1 ] && grep -q "^vantorra: --test needs the built-in tests' data" "$work/test.txt" ||
  fail "--test of the installed game said \"$(cat "$work/test.txt")\", not one line"
[ -z "$(find "$work/empty" "$work/config" -mindepth 1 -print -quit)" ] ||
  fail "the command line answers wrote files (or took the lock)"
echo "$check_name: --help and --version answer with status 0 without a display, an unknown option and --test with 2"

# ---- in a desktop ----
source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$program")"
mkdir -p "$work/path" "$work/config/Quillmoss/VantorraDemo" "$work/shots"
ln -s "$program" "$work/path/vantorra"
# A small window keeps the frames short under the sanitizers.
echo '{ "window_width": 640, "window_height": 360, "show_shadows": false }' \
  > "$work/config/Quillmoss/VantorraDemo/user_settings.cfg"
tree_listing "$prefix" > "$work/prefix-before.txt"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
check_name="$1"; here="$2"; work="$3"; preload="$4"; prefix="$5"
source "$here/scripts/lib/hang_limit.sh"
fail() { echo "$check_name: $*" >&2; [ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true; exit 1; }
wait_for_end() { # PID WHAT: sets status
  local tenth
  for tenth in $(seq 1 "$hang_tenths"); do is_gone "$1" && break; sleep 0.1; done
  is_gone "$1" || fail "the game did not end after $2"
  status=0
  wait "$1" || status=$?
}

# No content: a message window the player closes with Enter, status 1.
mkdir -p "$work/nothing"
(cd "$work/empty" && exec env LD_PRELOAD="$preload" XDG_CONFIG_HOME="$work/config" VANTORRA_CONTENT="$work/nothing" \
  "$prefix/bin/vantorra") > "$work/no-content.txt" 2>&1 &
pid=$!
for tenth in $(seq 1 "$hang_tenths"); do
  python3 "$here/scripts/checks/game_window.py" named Vantorra > /dev/null && break
  is_gone "$pid" && fail "no content: the game ended without showing its message: $(cat "$work/no-content.txt")"
  sleep 0.1
done
python3 "$here/scripts/checks/xtest_input.py" key Return down key Return up
wait_for_end "$pid" "its message was closed"
pid=""
[ "$status" = 1 ] || fail "no content: the game ended with status $status"
grep -qF "  $work/nothing/ (given by VANTORRA_CONTENT): no data/vantorra.version" "$work/no-content.txt" ||
  fail "no content: the message does not name the folder: $(cat "$work/no-content.txt")"
echo "$check_name: VANTORRA_CONTENT naming an empty folder: the message names it, status 1"

# The window manager, with its own default configuration.
mkdir -p "$work/manager"
XDG_CONFIG_HOME="$work/manager" openbox --sm-disable > "$work/openbox.log" 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null || true' EXIT
python3 "$here/scripts/checks/managed_window.py" wait-manager || fail "openbox did not come up"

# The game by its name on PATH (a link to the installed program), from an empty folder.
(cd "$work/empty" && exec env PATH="$work/path:$PATH" LD_PRELOAD="$preload" XDG_CONFIG_HOME="$work/config" \
  vantorra) > "$work/game.txt" 2>&1 &
pid=$!
python3 "$here/scripts/checks/play_game.py" title "$work/shots" "$work/config/Quillmoss/VantorraDemo" ||
  fail "the installed game did not reach the title: $(tail -n 30 "$work/game.txt")"
window="$(python3 "$here/scripts/checks/window_identity.py" id)" || fail "no game window"
xprop -id "$window" WM_CLASS _NET_WM_NAME | tee "$work/xprop.txt"
grep -qx 'WM_CLASS(STRING) = "vantorra", "Vantorra"' "$work/xprop.txt" || fail "the window's class is not vantorra, Vantorra"
grep -qx '_NET_WM_NAME(UTF8_STRING) = "Vantorra! Demo v0.4.8-internal2"' "$work/xprop.txt" ||
  fail "the window's _NET_WM_NAME is not the version banner"
python3 "$here/scripts/checks/window_identity.py" icon "$window" "$prefix/share/icons/hicolor" ||
  fail "the window does not carry an installed icon"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
wait_for_end "$pid" "openbox closed its window (Alt+F4)"
pid=""
[ "$status" = 0 ] || fail "the game ended with status $status after openbox closed its window: $(tail -n 30 "$work/game.txt")"
INSIDE

timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -screen 0 1024x768x24 -- \
  bash "$work/inside.sh" "$check_name" "$here" "$work" "$preload" "$prefix"
log="$work/config/Quillmoss/VantorraDemo/diagnostics/debug_log.txt"
tail -n 1 "$log" | grep -qx "Clean shutdown." || fail "the game's log does not end with \"Clean shutdown.\""
grep -qx "Gameplay:    with content from: $prefix/share/vantorra/" "$log" ||
  fail "the game did not take its content from the install: $(grep "content from" "$log")"
[ -z "$(find "$work/empty" -mindepth 1 -print -quit)" ] ||
  fail "the game wrote into the folder it was started from: $(ls -A "$work/empty")"
tree_listing "$prefix" > "$work/prefix-after.txt"
cmp -s "$work/prefix-before.txt" "$work/prefix-after.txt" ||
  fail "the game wrote under its install: $(diff "$work/prefix-before.txt" "$work/prefix-after.txt" | head -n 5)"
echo "$check_name: the installed game reached the title from an empty folder with its class, name and icon," \
  "ended cleanly on openbox's close and wrote nothing there or under the install"

# ---- uninstall ----
cmake --build "$build" --target uninstall > "$work/uninstall.log" || { cat "$work/uninstall.log"; fail "the uninstall failed"; }
[ ! -e "$prefix" ] || fail "the uninstall left: $(cd "$prefix" && find . | head -n 10 | tr '\n' ' ')"
echo "$check_name: the uninstall left nothing"
