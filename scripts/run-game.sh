#!/usr/bin/env bash
# Installs what building and running the game needs (not the test tools), builds the game
# optimised and runs it from the repository root (the game reads its content through the build folder's
# source/data, which links the repository's data/ beside the content marker).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/release_build.sh

bash scripts/install-deps.sh game build

build=build/release
build_release "$build"
exec "$build/source/vantorra" "$@"
