# Sourced by the end-to-end checks, which take the build folder as their one argument.
# check_start "$@" sets build to that folder's absolute path, gives every program the check starts the
# sanitizer options and OpenAL's null output (there is no sound card), and makes a scratch folder, work,
# that is removed when the check ends. The bounds on waits come from hang_limit.sh. Expects here (the repository's root) to be set.
check_start() {
  build="${1:?usage: $(basename "$0") BUILD_FOLDER}"
  build="$(cd "$build" && pwd)"
  source "$here/scripts/lib/sanitizer_env.sh"
  source "$here/scripts/lib/hang_limit.sh"
  export ALSOFT_DRIVERS=null
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
}
