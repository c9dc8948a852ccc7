#!/usr/bin/env python3
"""Draws the game's art and renders its sound into assets/keyed/, and the contact sheets
into docs/ (docs/art.md is the style guide and the list of names).

    gen_art.py            write every asset and the contact sheets
    gen_art.py --check    fail when a committed file differs from what this script makes, or
                          when a generated folder holds a file it does not make
    gen_art.py --only stars|ui|sound   write one part (quicker while drawing)

Needs Debian's python3-cairo, python3-pil, python3-mido, fluidsynth, fluid-soundfont-gm and
vorbis-tools (scripts/packages.txt). The same inputs give the same bytes.
"""

import os

# libimagequant runs on OpenMP: one thread is faster for these small pictures and keeps its
# output the same on every machine.
os.environ["OMP_NUM_THREADS"] = "1"

import argparse
import math
import json
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE / "art"))

try:
    import cairo  # noqa: E402,F401
    import mido  # noqa: E402,F401
    import PIL  # noqa: E402,F401
except ImportError as missing:
    sys.exit(f"gen_art.py needs {missing.name}: run scripts/install-deps.sh (scripts/packages.txt)")

import canvas  # noqa: E402
import cast  # noqa: E402
import demo  # noqa: E402
import sheets  # noqa: E402
import sound  # noqa: E402
import stars  # noqa: E402
import ui  # noqa: E402

ROOT = HERE.parent
KEYED = "assets/keyed/"
STAR_TABLE = ROOT / "assets/resources/Ossel/Cfgs/OriginalAttribute.json"
# Folders whose every file this tool makes: anything else there is stale.
OWNED = ["assets/keyed/Spin", "assets/keyed/Pets"]
GLOW = "Recruit/work/Prafab/star"


def star_rows():
    return json.loads(STAR_TABLE.read_text(encoding="utf-8"))["_entryList"]


def build_stars(rows, looks):
    files = {}
    whole, half = [], []
    for row in rows:
        look = looks[row["_id"]]
        for path, data in stars.build(look).items():
            files[KEYED + path] = data
        whole.append(stars.whole_sprite(look, row["_wholeResName"]))
        half.append(stars.half_sprite(look, row["_halfResName"]))
    for atlas_path, sprites, scale in ((rows[0]["_wholeAtlasName"], whole, stars.WHOLE_SCALE),
                                       (rows[0]["_halfAtlasName"], half, stars.HALF_SCALE)):
        if any(r["_wholeAtlasName"] != rows[0]["_wholeAtlasName"] or r["_halfAtlasName"] != rows[0]["_halfAtlasName"]
               for r in rows):
            raise ValueError("every star's whole and half pictures are expected in one atlas each")
        atlas = canvas.Atlas(atlas_path, sprites, scale=scale, width=1024)
        for path, data in atlas.build().items():
            files[KEYED + path] = data
    return files


def glow_layout_root():
    return json.loads(glow_layout()[KEYED + GLOW + ".json"])["root"]


def glow_layout():
    """The glow under a board star: a soft light that breathes and a ring of twinkles that turns."""
    def image(name, sprite, size, y):
        return {"name": name,
                "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "anchoredPosition": [0, y], "size": size},
                "components": [{"type": "Image", "sprite": {"atlas": "Recruit/recruit", "name": sprite},
                                "raycastTarget": False}]}
    layout = {"kind": "layout",
              "root": {"name": "star",
                       "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [200, 90]},
                       "components": [{"type": "CanvasGroup", "alpha": 1, "interactable": False, "blocksRaycasts": False},
                                      {"type": "Animation", "clip": GLOW + "_glow"}],
                       "children": [image("glow", "star_glow", [200, 90], 0), image("ring", "star_ring", [180, 70], 0)]}}
    keys = [i / 10 for i in range(21)]

    def curve(path, prop, fn):
        return {"path": path, "property": prop, "interpolation": "smooth",
                "keys": [[round(t, 2), round(fn(t), 4)] for t in keys]}
    clip = {"name": "star_glow", "length": 2, "wrapMode": "loop",
            "curves": [curve("glow", "localScale.x", lambda t: 1 + 0.08 * math.sin(math.pi * t)),
                       curve("glow", "localScale.y", lambda t: 1 + 0.08 * math.sin(math.pi * t)),
                       curve("glow", "color.a", lambda t: 0.75 + 0.25 * math.cos(math.pi * t)),
                       curve("ring", "localScale.x", lambda t: 0.96 + 0.06 * math.sin(math.pi * t + 1)),
                       curve("ring", "color.a", lambda t: 0.6 + 0.4 * math.sin(math.pi * t + 1) ** 2)]}
    return {KEYED + GLOW + ".json": canvas.json_bytes(layout),
            KEYED + GLOW + "_glow.clip.json": canvas.json_bytes(clip)}


def build_ui():
    files = {}
    atlases = ui.atlases()
    for atlas in atlases:
        for path, data in atlas.build().items():
            files[KEYED + path] = data
    for path, size, draw in ui.textures():
        for p, data in canvas.texture(path, size, draw).items():
            files[KEYED + p] = data
    files.update(glow_layout())
    return files, atlases


def build(only=None):
    rows = star_rows()
    looks = cast.cast(rows)
    files = {}
    if only in (None, "stars"):
        files.update(build_stars(rows, looks))
        files["docs/art-stars.png"] = sheets.cast_sheet(rows, looks)
    if only in (None, "ui"):
        ui_files, atlases = build_ui()
        files.update(ui_files)
        files["docs/art-ui.png"] = sheets.kit_sheet(atlases)
        for path, data in demo.files(rows, looks, glow_layout_root()).items():
            files[KEYED + path] = data
    if only in (None, "sound"):
        for path, data in sound.build().items():
            files[KEYED + path] = data
    return files


def check(files):
    problems = []
    for rel, data in sorted(files.items()):
        path = ROOT / rel
        if not path.exists():
            problems.append(f"missing: {rel}")
        elif path.read_bytes() != data:
            problems.append(f"differs from what tools/gen_art.py makes: {rel}")
    for folder in OWNED:
        for path in sorted((ROOT / folder).rglob("*")):
            rel = path.relative_to(ROOT).as_posix()
            if path.is_file() and rel not in files:
                problems.append(f"not made by tools/gen_art.py: {rel}")
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"{len(problems)} generated file(s) out of date: run python3 tools/gen_art.py", file=sys.stderr)
    return not problems


def write(files, prune):
    for rel, data in files.items():
        path = ROOT / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        if not path.exists() or path.read_bytes() != data:
            path.write_bytes(data)
    if prune:
        for folder in OWNED:
            for path in sorted((ROOT / folder).rglob("*"), reverse=True):
                rel = path.relative_to(ROOT).as_posix()
                if path.is_file() and rel not in files:
                    path.unlink()
                elif path.is_dir() and not any(path.iterdir()):
                    path.rmdir()


def main(argv=None):
    parser = argparse.ArgumentParser(description="Draws the game's art and renders its sound.")
    parser.add_argument("--check", action="store_true", help="verify the committed files")
    parser.add_argument("--only", choices=["stars", "ui", "sound"], help="make one part only")
    args = parser.parse_args(argv)
    if args.check and args.only:
        parser.error("--check looks at everything")
    files = build(args.only)
    if args.check:
        return 0 if check(files) else 1
    write(files, prune=args.only in (None, "stars"))
    total = sum(len(d) for rel, d in files.items() if rel.startswith(KEYED))
    print(f"{len(files)} files, {total / 1024:.0f} KiB of assets")
    return 0


if __name__ == "__main__":
    sys.exit(main())
