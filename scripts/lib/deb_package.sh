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
