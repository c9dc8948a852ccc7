#!/usr/bin/env bash
# Renders the game's screens offscreen into docs/screens/ at 405x720 and 720x1280: the loading
# page and the main screen of a new player, against the reference back end on loopback, and the
# investment and film tabs on their stage scenes (Dev/Invest, Dev/Economy).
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
# run SIZE SCRIPT [SCENE]: a fresh player's run of the script, in the work folder.
run() {
  rm -rf "$work/data"
  (cd "$work" && "$OLDPWD/$build/app/star" --offscreen --fake-clock --size "$1" --data-dir "$work/data" \
     --base-url "$url" --script "$OLDPWD/$out/$2" ${3:+--scene "$3"} > "$work/star.log" 2>&1) ||
    { cat "$work/star.log" >&2; exit 1; }
}
keep() { size=$1; shift; for shot in "$@"; do mv "$work/$shot.png" "$out/$shot-$size.png"; done; }
for size in 405x720 720x1280; do
  run "$size" startup.txt && keep "$size" loading main
  run "$size" invest.txt Dev/Invest && keep "$size" invest invest-onekey
  run "$size" economy.txt Dev/Economy && keep "$size" economy chooser slotted shooting finished paid
done
echo "screens written to $out"
