# Sourced by scripts/checks/install.sh: what an install and the Debian package must hold, each test a function
# that prints what is wrong and returns 1, so that tests/scripts/checks/install_test.py can plant each fault.
# Expects here (the repository's root) to be set.

app_id=com.quillmoss.Vantorra
icon_sizes=(16 22 24 32 48 64 128 256 512)

# The content files the install copies: data/ as the repository holds it, without its development files and
# documents, with the marker the build writes.
content_files() {
  {
    if git -C "$here" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
      git -C "$here" ls-files data
    else
      (cd "$here" && find data -type f)
    fi
    echo data/vantorra.version
  } | grep -v -e '^data/development/' -e '\.md$' | sort -u
}

# expected_install_files BIN_DIR CONTENT_DIR: every file an install writes, relative to its prefix, sorted.
expected_install_files() {
  local bin="$1" content="$2" size
  {
    echo "$bin/vantorra"
    echo "share/applications/$app_id.desktop"
    echo "share/metainfo/$app_id.metainfo.xml"
    for size in "${icon_sizes[@]}"; do
      echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    done
    echo share/man/man6/vantorra.6.gz
    echo share/doc/vantorra/copyright
    echo share/doc/vantorra/changelog.gz
    echo share/doc/vantorra/README.md.gz
    content_files | sed "s|^|$content/|"
  } | sort
}

# same_files NAME EXPECTED ACTUAL: two sorted lists of files must be the same; prints each file too many or
# missing.
same_files() {
  local name="$1" extra missing
  extra="$(comm -13 "$2" "$3")"
  missing="$(comm -23 "$2" "$3")"
  [ -z "$extra$missing" ] && return 0
  [ -z "$extra" ] || echo "$name: files that should not be there: $(echo "$extra" | head -n 10 | tr '\n' ' ')"
  [ -z "$missing" ] || echo "$name: files missing: $(echo "$missing" | head -n 10 | tr '\n' ' ')"
  return 1
}

# installed_files_problems PREFIX BIN_DIR CONTENT_DIR: the files (and links) under PREFIX must be exactly
# those an install writes.
installed_files_problems() {
  local prefix="$1" list
  list="$(mktemp -d)"
  expected_install_files "$2" "$3" > "$list/expected"
  (cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) > "$list/actual"
  local status=0
  same_files "the install" "$list/expected" "$list/actual" || status=1
  rm -rf "$list"
  return "$status"
}

# The Debian packages' split of an install in Debian's layout: what the program's package holds (the rest is
# the data package's), and the data package's link to Debian's Courier Prime.
program_package_files='^(games/|share/applications/|share/metainfo/|share/man/|share/doc/vantorra/)'
system_mono_font_link='share/games/vantorra/data/courier-prime-bold-italic.ttf'
system_mono_font='/usr/share/fonts/opentype/courier-prime/Courier Prime Bold Italic.otf'

# package_files DEB: the files and links of a package, relative to /usr, sorted.
package_files() {
  dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | sort
}

# package_problems PROGRAM_DEB DATA_DEB [SDL_GAMEPADS]: Debian's two packages hold the files of an install in
# Debian's layout for games under /usr: vantorra the program, its desktop entry, metainfo, manual page and
# documents, vantorra-data the content and icons (Courier Prime a link to fonts-courier-prime's, which it
# depends on) with its own copyright and changelog; vantorra depends on vantorra-data of its own version and
# its other dependencies are computed (the libraries the program links); it recommends libcurl (which the
# program opens itself); vantorra is for amd64, vantorra-data for all; both are filed under games and
# compressed with xz. Unless SDL_GAMEPADS (the build's VANTORRA_SDL_GAMEPADS) is OFF its dependencies also
# name SDL2, which the gamepads link.
package_problems() {
  local program="$1" data="$2" sdl="${3:-ON}" list status=0 depends version deb
  list="$(mktemp -d)"
  expected_install_files games share/games/vantorra |
    grep -vx 'share/games/vantorra/data/courier-prime-OFL.txt' > "$list/all"
  grep -E "$program_package_files" "$list/all" > "$list/program"
  { grep -vE "$program_package_files" "$list/all"; echo share/doc/vantorra-data/copyright
    echo share/doc/vantorra-data/changelog.gz; } | sort > "$list/data"
  package_files "$program" > "$list/program-actual"
  package_files "$data" > "$list/data-actual"
  same_files "the package vantorra" "$list/program" "$list/program-actual" || status=1
  same_files "the package vantorra-data" "$list/data" "$list/data-actual" || status=1
  rm -rf "$list"
  version="$(dpkg-deb -f "$program" Version)"
  depends="$(dpkg-deb -f "$program" Depends)"
  case "$depends" in
    "vantorra-data (= $version), "*libbullet*libopenal*) ;;
    *) echo "the package vantorra: its dependencies are not vantorra-data (= $version) and the program's libraries: \"$depends\""
       status=1 ;;
  esac
  case "${sdl^^}:$depends" in
    OFF:* | 0:* | FALSE:* | NO:* | *libsdl2-2.0-0*) ;;
    *) echo "the package vantorra: its dependencies do not name SDL2 (libsdl2-2.0-0): \"$depends\""; status=1 ;;
  esac
  case "$(dpkg-deb -f "$program" Recommends)" in
    *libcurl4*) ;;
    *) echo "the package vantorra: it does not recommend libcurl4, which the game opens for its online requests"; status=1 ;;
  esac
  [ "$(dpkg-deb -f "$program" Architecture)" = amd64 ] || { echo "the package vantorra: not for amd64"; status=1; }
  [ "$(dpkg-deb -f "$data" Architecture)" = all ] || { echo "the package vantorra-data: not for all architectures"; status=1; }
  [ "$(dpkg-deb -f "$data" Version)" = "$version" ] || { echo "the package vantorra-data: another version"; status=1; }
  case "$(dpkg-deb -f "$data" Depends)" in
    *fonts-courier-prime*) ;;
    *) echo "the package vantorra-data: it does not depend on fonts-courier-prime"; status=1 ;;
  esac
  local link
  link="$(dpkg-deb -c "$data" | sed -n "s|.* \./usr/$system_mono_font_link -> ||p")"
  [ -n "$link" ] && [ "$(realpath -m "/usr/$(dirname "$system_mono_font_link")/$link")" = "$system_mono_font" ] ||
    { echo "the package vantorra-data: its Courier Prime is no link to $system_mono_font (\"$link\")"; status=1; }
  for deb in "$program" "$data"; do
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || { echo "the package $(basename "$deb"): not in the section games"; status=1; }
    ar t "$deb" | grep -qx data.tar.xz || { echo "the package $(basename "$deb"): not compressed with xz"; status=1; }
  done
  return "$status"
}

# lintian_problems DEB...: lintian finds no error and no warning (informational, pedantic and experimental
# tags are printed, not failed).
lintian_problems() {
  local report status=0
  report="$(lintian --pedantic --display-info "$@" 2>&1)" || true
  echo "$report" | grep -E '^[IPOX]: ' | sed 's/^/lintian: /' || true
  if echo "$report" | grep -qE '^[EW]: '; then
    echo "$report" | grep -E '^[EW]: ' | sed 's/^/lintian: /'
    status=1
  fi
  return "$status"
}

# tree_listing FOLDER: every path below the folder with its size and time of change, to tell that nothing
# under it was written.
tree_listing() {
  (cd "$1" && find . -printf '%p %s %T@\n' | sort)
}
