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

# package_problems DEB [SDL_GAMEPADS]: the package's files are those of an install with Debian's layout for
# games under /usr; its dependencies are computed (the libraries the program links), it recommends libcurl
# (which the program opens itself) and it is filed under games. Unless SDL_GAMEPADS (the build's
# VANTORRA_SDL_GAMEPADS) is OFF its dependencies also name SDL2: the game loads it when the gamepads open,
# so no computed dependency names it.
package_problems() {
  local deb="$1" sdl="${2:-ON}" list status=0 depends
  list="$(mktemp -d)"
  expected_install_files games share/games/vantorra > "$list/expected"
  dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' | sed 's|^\./usr/||' | sort > "$list/actual"
  same_files "the package" "$list/expected" "$list/actual" || status=1
  rm -rf "$list"
  depends="$(dpkg-deb -f "$deb" Depends)"
  case "$depends" in
    *libbullet*libopenal*) ;;
    *) echo "the package: its dependencies do not name the program's libraries: \"$depends\""; status=1 ;;
  esac
  case "${sdl^^}:$depends" in
    OFF:* | 0:* | FALSE:* | NO:* | *libsdl2-2.0-0*) ;;
    *) echo "the package: its dependencies do not name SDL2 (libsdl2-2.0-0): \"$depends\""; status=1 ;;
  esac
  case "$(dpkg-deb -f "$deb" Recommends)" in
    *libcurl4*) ;;
    *) echo "the package: it does not recommend libcurl4, which the game opens for its online requests"; status=1 ;;
  esac
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || { echo "the package: not in the section games"; status=1; }
  return "$status"
}

# lintian_problems DEB: lintian finds no error and no warning (informational, pedantic and experimental tags
# are printed, not failed).
lintian_problems() {
  local report status=0
  report="$(lintian --pedantic --display-info "$1" 2>&1)" || true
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
