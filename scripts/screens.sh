#!/usr/bin/env bash
# Renders the game's screens offscreen into docs/screens/ at 405x720 and 720x1280: the loading
# page and the main screen of a new player, against the reference back end on loopback.
# Usage: scripts/screens.sh [build folder, default build/debug]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/debug}
out=docs/screens
work=$(mktemp -d)
trap 'kill "${backend_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$out" "$work/backend"
"$build/backend/star-backend" --config backend/dev-config.json --port 0 --data-dir "$work/backend" > "$work/backend.log" 2>&1 &
backend_pid=$!
for _ in $(seq 100); do
  url=$(sed -n 's/.*star-backend listening on //p' "$work/backend.log" | head -n1)
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { echo "the back end did not start" >&2; cat "$work/backend.log" >&2; exit 1; }
for size in 405x720 720x1280; do
  rm -rf "$work/data"
  (cd "$work" && "$OLDPWD/$build/app/star" --offscreen --fake-clock --size "$size" --data-dir "$work/data" \
     --base-url "$url" --script "$OLDPWD/$out/startup.txt" > "$work/star.log" 2>&1) ||
    { cat "$work/star.log" >&2; exit 1; }
  for shot in loading main; do mv "$work/$shot.png" "$out/$shot-$size.png"; done
done
echo "screens written to $out"
