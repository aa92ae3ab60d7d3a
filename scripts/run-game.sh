#!/usr/bin/env bash
# Installs the dependencies, builds the game optimised and runs it from the
# repository root (the game reads its content from ./data).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTORRA_TESTS=OFF
cmake --build "$build" -j"$(nproc)" --target vantorra
exec "$build/source/vantorra" "$@"
