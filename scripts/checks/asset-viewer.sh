#!/usr/bin/env bash
# Shows every mesh and surface material of data/ through the engine's render queue in a private X
# server and saves the contact sheet as BUILD_FOLDER/asset_sheet.png, for a person to look at: the
# car from the chase camera and from the front, the wrecked car's frame, the body panels pulled apart,
# then each mesh and material on its own. The viewer fails when an asset leaves its cell empty; a mesh
# or material that does not load ends it with its report.
set -euo pipefail
build="${1:?usage: asset-viewer.sh BUILD_FOLDER}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/scripts/lib/hang_limit.sh"
build="$(cd "$build" && pwd)"
source "$here/scripts/lib/sanitizer_env.sh"
export ALSOFT_DRIVERS=null

program="$build/examples/asset_viewer"
screenshot="$build/asset_sheet.png"
rm -f "$screenshot"

source "$here/scripts/lib/driver_preload.sh"
preload="$(driver_preload "$program")"

timeout "$check_limit" bash "$here/scripts/lib/with-x-server.sh" -screen 0 2560x1440x24 -- \
  env LD_PRELOAD="$preload" "$program" "$here" --sheet "$screenshot"
[ -s "$screenshot" ] || { echo "asset-viewer: no screenshot was written" >&2; exit 1; }
echo "asset-viewer: $screenshot"
