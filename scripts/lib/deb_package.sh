# Sourced by scripts/build-deb.sh and scripts/checks/release-build.sh: the Debian package made from a build
# folder in which the game is built.

# Debian's layout for games: the program in /usr/games, the content in /usr/share/games/vantorra, as two
# packages (vantorra and vantorra-data) with Debian's Courier Prime. Only the program's entry
# (scenes/main.cpp) is compiled with these folders, so a build configured with them compiles what any other
# build compiles.
deb_layout_options=(-DCMAKE_INSTALL_PREFIX=/usr -DVANTORRA_INSTALL_BINDIR=games
  -DVANTORRA_INSTALL_CONTENTDIR=share/games/vantorra -DVANTORRA_DEBIAN_PACKAGES=ON)

# source_date SOURCE: the time of the source's last commit (seconds since 1970), the time every file of the
# package carries. Outside a git work tree of its own (a tarball of git archive, which gives each file that
# time) the time of change of its top CMakeLists.txt.
source_date() {
  local top
  top="$(git -C "$1" rev-parse --show-toplevel 2> /dev/null)" || top=""
  if [ -n "$top" ] && [ "$top" = "$(cd "$1" && pwd -P)" ]; then
    git -C "$1" log -1 --format=%ct
  else
    stat -c %Y "$1/CMakeLists.txt"
  fi
}

# package_deb FOLDER: makes the packages in the build folder (its game built) with the times of
# SOURCE_DATE_EPOCH, which must be set; prints their paths, the program's first. CPack's staging folder is
# made anew, under umask 022 as dpkg-buildpackage makes packages: the folders CPack makes and the members of
# the .deb archive take their modes from it, so that the caller's umask (002 with a group of one's own)
# changes no byte.
package_deb() {
  local folder="$1"
  [ -n "${SOURCE_DATE_EPOCH:-}" ] || { echo "package_deb: SOURCE_DATE_EPOCH is not set" >&2; return 1; }
  rm -rf "$folder/_CPack_Packages" "$folder"/vantorra_*.deb "$folder"/vantorra-data_*.deb
  (umask 022 && cd "$folder" && cpack -G DEB) >&2
  local name
  for name in vantorra_ vantorra-data_; do
    (cd "$folder" && ls "$(pwd)/$name"*.deb)
  done
}

# packages_from_copy SOURCE FOLDER UMASK: the packages as a player makes them, with scripts/build-deb.sh, from
# a copy of SOURCE made under UMASK in FOLDER/source (a clone of its commit with the work tree's changes
# applied, or the whole tree outside git) into FOLDER/build, under UMASK and the time zone and locale of the
# environment; SOURCE_DATE_EPOCH is left to the script. The script's output goes to FOLDER/build-deb.log;
# prints the packages' paths, the program's first.
packages_from_copy() {
  local source="$1" folder="$2" mask="$3" copy="$2/source" top
  rm -rf "$copy" && mkdir -p "$folder"
  top="$(git -C "$source" rev-parse --show-toplevel 2> /dev/null)" || top=""
  (
    umask "$mask"
    if [ -n "$top" ] && [ "$(cd "$top" && pwd -P)" = "$(cd "$source" && pwd -P)" ]; then
      git clone -q --no-checkout "$source" "$copy"
      git -C "$copy" checkout -q --detach "$(git -C "$source" rev-parse HEAD)"
      git -C "$source" diff HEAD --binary > "$folder/changes.patch"
      [ ! -s "$folder/changes.patch" ] || git -C "$copy" apply --binary "$folder/changes.patch"
      (cd "$source" && git ls-files -z --others --exclude-standard | tar --null --files-from=- -cf -) |
        tar -C "$copy" --no-same-permissions -xf -
    else
      mkdir "$copy"
      (cd "$source" && tar --exclude=./build --exclude='./build-*' -cf - .) | tar -C "$copy" --no-same-permissions -xf -
    fi
    env -u SOURCE_DATE_EPOCH VANTORRA_SKIP_DEPS=1 bash "$copy/scripts/build-deb.sh" "$folder/build" \
      > "$folder/build-deb.log" 2>&1 || { tail -n 30 "$folder/build-deb.log" >&2; exit 1; }
  ) || return 1
  tail -n 2 "$folder/build-deb.log"
}

# same_packages LIST LIST: two lists of packages (packages_from_copy's output), the program's first, must
# name files with the same bytes, one for one; prints each that differs, with the first lines of the
# difference of their contents.
same_packages() {
  local first=() second=() index status=0
  mapfile -t first < "$1"
  mapfile -t second < "$2"
  [ "${#first[@]}" = "${#second[@]}" ] || { echo "${#first[@]} packages against ${#second[@]}"; return 1; }
  for index in "${!first[@]}"; do
    if ! cmp -s "${first[$index]}" "${second[$index]}"; then
      echo "$(basename "${first[$index]}") differs:"
      diff <(dpkg-deb -c "${first[$index]}") <(dpkg-deb -c "${second[$index]}") | head -n 6 || true
      status=1
    fi
  done
  return "$status"
}
