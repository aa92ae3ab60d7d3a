#!/usr/bin/env bash
# Installs what building and running the game needs (not the test tools), builds the game
# optimised and runs it from the repository root (the game reads its content from ./data).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh game build

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTORRA_TESTS=OFF
cmake --build "$build" -j"$(nproc)" --target vantorra
exec "$build/source/vantorra" "$@"
