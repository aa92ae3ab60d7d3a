# Sourced by scripts/build-deb.sh and scripts/checks/release-build.sh: the Debian package made from a build
# folder in which the game is built.

# Debian's layout for games: the program in /usr/games, the content in /usr/share/games/vantorra. Only the
# program's entry (scenes/main.cpp) is compiled with these folders, so a build configured with them
# compiles what any other build compiles.
deb_layout_options=(-DCMAKE_INSTALL_PREFIX=/usr -DVANTORRA_INSTALL_BINDIR=games
  -DVANTORRA_INSTALL_CONTENTDIR=share/games/vantorra)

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

# package_deb FOLDER: makes the package in the build folder (its game built) with the times of
# SOURCE_DATE_EPOCH, which must be set; prints the package's path. CPack's staging folder is made anew.
package_deb() {
  local folder="$1" package
  [ -n "${SOURCE_DATE_EPOCH:-}" ] || { echo "package_deb: SOURCE_DATE_EPOCH is not set" >&2; return 1; }
  rm -rf "$folder/_CPack_Packages" "$folder"/vantorra_*.deb
  (cd "$folder" && cpack -G DEB) >&2
  package="$(cd "$folder" && ls vantorra_*.deb)"
  echo "$(cd "$folder" && pwd)/$package"
}
