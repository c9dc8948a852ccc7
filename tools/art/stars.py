"""A star as the engine shows it: its parts packed into one atlas, a skeleton that hangs them
on bones with a looping "idle", and the flat whole-figure and half-length pictures."""

import math

import canvas
import extras as X
import figure as F
import head as H
from canvas import Atlas, record

PART_SCALE = 1.5      # star part textures are drawn at 1.5 pixels a unit: crisp when shown larger
WHOLE_BOX = (-96, -216, 192, 224)  # every whole figure shares this frame (art space)
HALF_BOX = (-66, -190, 132, 132)   # head and shoulders
WHOLE_SCALE = 0.75
HALF_SCALE = 1.0
IDLE_LENGTH = 2.0
KEY_STEP = 1 / 15     # idle keys: 30 per loop, smooth when interpolated at 60 fps


# Bones: name, parent, pivot in figure art space (y down).
def bones_of(look):
    hand = F.hand_of(look, 1)
    prop_parent = "body" if look.prop == "guitar" else "arm_r"
    bones = [
        ("root", None, (0, 0)),
        ("body", "root", (0, F.HIP_Y)),
        ("head", "body", (0, F.NECK_Y)),
        ("hair_back", "head", F.HAIR_PIVOT),
        ("hair", "head", F.HAIR_PIVOT),
        ("arm_l", "body", (-F.SHOULDER_X, F.SHOULDER_Y)),
        ("arm_r", "body", (F.SHOULDER_X, F.SHOULDER_Y)),
    ]
    if look.prop:
        bones.append(("prop", prop_parent, (10, -40) if prop_parent == "body" else hand))
    if look.halo:
        bones.append(("halo", "root", F.HALO))
    if look.sparkles:
        bones.append(("sparkles", "root", (0, -100)))
    return bones


def slots_of(look):
    """(slot, bone, [(attachment, draw)]) in drawing order, back first."""
    slots = []
    if look.halo:
        slots.append(("halo", "halo", [("halo", X.draw_halo(look))]))
    slots.append(("shadow", "root", [("shadow", X.draw_shadow(look))]))
    if look.cape:
        slots.append(("cape", "body", [("cape", X.draw_cape(look))]))
    slots.append(("hair_back", "hair_back", [("hair_back", H.draw_hair_back(look))]))
    slots.append(("legs", "root", [("legs", F.draw_legs(look))]))
    slots.append(("body", "body", [("body", F.draw_body(look))]))
    slots.append(("head", "head", [("head", H.draw_head(look))]))
    slots.append(("eyes", "head", [("eyes_open", H.draw_eyes_open(look)), ("eyes_shut", H.draw_eyes_shut(look))]))
    slots.append(("hair_front", "hair", [("hair_front", H.draw_hair_front(look))]))
    for bone in X.headwear_bones(look):
        name = "face_wear" if bone == "head" else "hair_wear"
        slots.append((name, bone, [(name, X.draw_headwear(look, bone))]))
    slots.append(("arm_l", "arm_l", [("arm_l", F.draw_arm(look, -1))]))
    slots.append(("arm_r", "arm_r", [("arm_r", F.draw_arm(look, 1))]))
    if look.prop:
        slots.append(("prop", "prop", [("prop", X.draw_prop(look))]))
    if look.sparkles:
        slots.append(("sparkles", "sparkles", [("sparkles", X.draw_sparkles(look))]))
    return slots


def _round(v, digits=2):
    r = round(v, digits)
    return 0 if r == 0 else (int(r) if r == int(r) else r)


def _sine_keys(fn):
    """Keys of one loop of fn(phase), phase 0..2π over the idle's length."""
    n = round(IDLE_LENGTH / KEY_STEP)
    keys = []
    for i in range(n + 1):
        t = i * KEY_STEP
        p = 2 * math.pi * i / n
        value = fn(p)
        keys.append([_round(t, 4)] + [_round(v, 4) for v in (value if isinstance(value, tuple) else (value,))])
    return keys


def idle_tracks(look):
    """Breathing, a blink, hair sway and arms at rest; each star keeps its own blink time."""
    s, c = math.sin, math.cos
    poses = F.arm_poses(look)
    tracks = [
        {"bone": "body", "channel": "scale", "keys": _sine_keys(lambda p: (1 - 0.008 * s(p), 1 + 0.022 * s(p)))},
        {"bone": "head", "channel": "rotate", "keys": _sine_keys(lambda p: 2.2 * s(p + 0.7))},
        {"bone": "head", "channel": "translate", "keys": _sine_keys(lambda p: (0, 0.9 * s(p)))},
        {"bone": "hair", "channel": "rotate", "keys": _sine_keys(lambda p: -1.6 * s(p + 1.4))},
        {"bone": "hair_back", "channel": "rotate", "keys": _sine_keys(lambda p: 2.8 * s(p + 2.0))},
    ]
    for side, bone, pose in ((-1, "arm_l", poses[0]), (1, "arm_r", poses[1])):
        if pose == "wave":
            tracks.append({"bone": bone, "channel": "rotate", "keys": _sine_keys(lambda p, k=side: -k * 9 * s(2 * p))})
        elif pose in ("down", "hip"):
            tracks.append({"bone": bone, "channel": "rotate", "keys": _sine_keys(lambda p, k=side: -k * 3 * s(p + 0.3))})
    if look.prop in ("lightstick", "fan", "mic"):
        tracks.append({"bone": "prop", "channel": "rotate", "keys": _sine_keys(lambda p: 5 * s(2 * p))})
    if look.halo:
        tracks.append({"bone": "halo", "channel": "scale", "keys": _sine_keys(lambda p: 1 + 0.05 * s(p))})
        tracks.append({"slot": "halo", "channel": "alpha", "keys": _sine_keys(lambda p: 0.82 + 0.18 * c(p))})
    if look.sparkles:
        tracks.append({"slot": "sparkles", "channel": "alpha", "keys": _sine_keys(lambda p: 0.55 + 0.45 * c(2 * p))})
        tracks.append({"bone": "sparkles", "channel": "scale", "keys": _sine_keys(lambda p: 1 + 0.04 * c(2 * p))})
    blink = 0.35 + (look.level * 0.41 + look.sex * 0.53) % 1.3
    tracks.append({"slot": "eyes", "channel": "attachment",
                   "keys": [[0, "eyes_open"], [_round(blink, 3), "eyes_shut"], [_round(blink + 0.12, 3), "eyes_open"]]})
    return tracks


def build(look):
    """The star's files: {path: bytes} for its atlas, its skeleton; and its whole and half sprites."""
    pivots = {name: pivot for name, _, pivot in bones_of(look)}
    sprites = []
    slots_json = []
    for slot, bone, attachments in slots_of(look):
        entries = []
        for name, draw in attachments:
            sprite = record(name, draw)
            sprites.append(sprite)
            cx, cy = sprite.centre
            px, py = pivots[bone]
            entries.append({"name": name, "offset": [_round(cx - px), _round(py - cy)],
                            "size": [_round(sprite.bounds[2]), _round(sprite.bounds[3])]})
        slots_json.append({"name": slot, "bone": bone, "attachments": entries})
    atlas = Atlas(look.atlas_path, sprites, scale=PART_SCALE, width=512)
    files = dict(atlas.build())

    bones_json = []
    for name, parent, (x, y) in bones_of(look):
        entry = {"name": name}
        if parent:
            px, py = pivots[parent]
            entry["parent"] = parent
            entry["x"] = _round(x - px)
            entry["y"] = _round(py - y)
        bones_json.append(entry)
    skeleton = {
        "name": f"{look.prefix}{look.level}",
        "atlas": look.atlas_path,
        "bones": bones_json,
        "slots": slots_json,
        "animations": [{"name": "idle", "length": IDLE_LENGTH, "tracks": idle_tracks(look)}],
    }
    files[look.path + ".skeleton.json"] = canvas.json_bytes(skeleton)
    return files


def draw_figure(look, ctx):
    """The whole figure at rest, in slot order."""
    for _, _, attachments in slots_of(look):
        attachments[0][1](ctx)


def whole_sprite(look, name):
    return record(name, lambda ctx: draw_figure(look, ctx), box=WHOLE_BOX)


def half_sprite(look, name):
    return record(name, lambda ctx: draw_figure(look, ctx), box=HALF_BOX)
