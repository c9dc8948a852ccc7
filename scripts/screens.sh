#!/usr/bin/env bash
# Renders every screen of the game offscreen into docs/screens/ at 405x720 and 720x1280, each size
# against a fresh reference back end on loopback:
#   first-session.txt   a new player's first session (loading, the tutorial's guides, the four
#                       tabs, every popup on the way, the task, cash-out and rank pages, settings,
#                       a film that ran its ten minutes)
#   rank-prize.txt      the next start with a rank prize of yesterday (star-backend admin set-rank)
#   board.txt           a lowest star let go on the board
#   Dev/Privacy         the consent popup, which a normal start never needs
# The pictures are written with 256 colours (about a third of their size).
# Usage: scripts/screens.sh [build folder, default build/debug]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/debug}
out=docs/screens
work=$(mktemp -d)
trap 'kill "${backend_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$out"
# exec: a back end started in the background is the process $! names, so the kill reaches it.
backend() { exec "$build/backend/star-backend" "$@" --config backend/dev-config.json --data-dir "$work/backend"; }

# A fresh back end; sets $url.
start_backend() {
  [ -z "${backend_pid:-}" ] || { kill "$backend_pid" 2>/dev/null; wait "$backend_pid" 2>/dev/null || true; }
  rm -rf "$work/backend" && mkdir -p "$work/backend"
  backend --port 0 > "$work/backend.log" 2>&1 &
  backend_pid=$!
  url=
  for _ in $(seq 100); do
    url=$(sed -n 's/.*star-backend listening on //p' "$work/backend.log" | head -n1)
    [ -n "$url" ] && break
    sleep 0.1
  done
  [ -n "$url" ] || { echo "the back end did not start" >&2; cat "$work/backend.log" >&2; exit 1; }
}
# run SIZE SCRIPT [SCENE]: the script in the work folder, on the player's data there (fresh unless
# KEEP is set).
run() {
  [ -n "${KEEP:-}" ] || rm -rf "$work/data"
  (cd "$work" && "$OLDPWD/$build/app/star" --offscreen --seed 1 --size "$1" --data-dir "$work/data" \
     --base-url "$url" --script "$OLDPWD/$out/$2" ${3:+--scene "$3"} > "$work/star.log" 2>&1) ||
    { cat "$work/star.log" >&2; exit 1; }
}
# keep SIZE SHOT...: the shots into docs/screens as SHOT-SIZE.png, with 256 colours.
keep() {
  size=$1; shift
  /usr/bin/python3 - "$work" "$out" "$size" "$@" <<'EOF'
import os, sys
from PIL import Image
work, out, size, shots = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
for shot in shots:
    picture = Image.open(os.path.join(work, shot + ".png")).convert("RGB")
    picture.quantize(256, method=Image.Quantize.LIBIMAGEQUANT).save(os.path.join(out, f"{shot}-{size}.png"), optimize=True)
EOF
}

session=(loading guide-first-star guide-recruit guide-merge pick-a-star board guide-invest invest two-hours
  two-hours-paid invest-bought train train-onekey recruit-popup video guide-economy economy chooser shooting
  interstitial film-paid tasks task-paid gift gift-paid cashout withdrawn cashout-records cashout-tips rank
  settings main finished)
for size in 405x720 720x1280; do
  start_backend
  run "$size" first-session.txt && keep "$size" "${session[@]}"
  uid=$( (backend admin list-accounts) | awk 'NR == 2 { print $1 }')
  (backend admin set-rank "$uid" 3 500) > /dev/null
  KEEP=1 run "$size" rank-prize.txt && keep "$size" rank-prize rank-prize-paid
  run "$size" board.txt && keep "$size" board-release-button board-release-popup
  run "$size" privacy.txt Dev/Privacy && keep "$size" privacy
done
echo "screens written to $out"
