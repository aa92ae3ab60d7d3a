# Whether a stage of CI wrote into the clone (sourced by scripts/ci-stages.sh): configure, build and tests
# write only into the build folder, so the clone outside it must look as before.

# clone_listing BUILD_FOLDER: every path of the clone in the current folder, outside .git and the build
# folder, with its kind, and a file's size and time of change.
clone_listing() {
  local build="${1%/}" parents="" folder
  # The folders the build folder is made in ("build" for "build/ci") are made with it: only what else
  # they hold counts.
  folder="$(dirname "$build")"
  while [ "$folder" != "." ] && [ "$folder" != "/" ]; do
    parents="$parents./$folder d"$'\n'
    folder="$(dirname "$folder")"
  done
  find . \( -path ./.git -o -path "./$build" \) -prune -o \( -type d -printf '%p %y\n' \) -o \
    -printf '%p %y %s %T@\n' | LC_ALL=C sort | LC_ALL=C comm -23 - <(printf '%s' "$parents" | LC_ALL=C sort)
}

# clone_unchanged BUILD_FOLDER LISTING: fails, naming each path, when the clone differs from the listing an
# earlier clone_listing wrote: a path new, changed or gone.
clone_unchanged() {
  local changes
  changes=$(clone_listing "$1" | LC_ALL=C comm -3 "$2" - | sed 's/^[[:space:]]*//' | cut -d' ' -f1 | LC_ALL=C sort -u)
  [ -z "$changes" ] && return 0
  echo "Written into the clone outside $1 (every write belongs in the build folder):"
  echo "$changes" | sed 's/^/  /'
  return 1
}
