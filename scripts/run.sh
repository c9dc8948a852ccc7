#!/usr/bin/env bash
# Builds the optimised game and its reference back end, starts the back end on loopback with the
# development configuration, runs the game, and stops the back end when the game ends. Extra
# arguments go to the game (see README). The back end's data and log stay in
# ${STAR_BACKEND_DATA:-~/.local/share/star-agency/backend} between runs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target star star-backend

data="${STAR_BACKEND_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/star-agency/backend}"
port=8686
mkdir -p "$data"
build/release/backend/star-backend --config backend/dev-config.json --bind 127.0.0.1 --port "$port" \
  --data-dir "$data" 2>>"$data/star-backend.log" &
backend=$!
trap 'kill "$backend" 2>/dev/null || true; wait "$backend" 2>/dev/null || true' EXIT

# Wait until the back end accepts connections (or has given up, e.g. the port is taken).
for _ in $(seq 100); do
  if ! kill -0 "$backend" 2>/dev/null; then
    echo "star-backend did not start; see $data/star-backend.log" >&2
    exit 1
  fi
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  sleep 0.1
done

build/release/app/star "$@"
