# Sourced by scripts/run-game.sh and scripts/checks/release-build.sh: the player's build of the game, in one
# place so that CI builds what a player builds. build_release FOLDER [CMAKE_OPTION...] configures FOLDER as
# an optimised build without the tests, with the options given, and builds the game in it.
release_source="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

build_release() {
  configure_release "$@"
  cmake --build "$1" -j"$(nproc)" --target vantorra
}

# configure_release FOLDER [CMAKE_OPTION...]: the configure alone.
configure_release() {
  local folder="$1"
  shift
  cmake -S "$release_source" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DVANTORRA_TESTS=OFF "$@"
}
