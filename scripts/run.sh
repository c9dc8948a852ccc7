#!/usr/bin/env bash
# Builds the optimised game and runs it. Extra arguments go to the game (see README).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target star
exec build/release/app/star "$@"
