"""Draws a star's body in figure space: canvas units, feet at (0, 0), y down: the arms, the
legs and shoes, the torso with its outfit and what hangs at the neck. head.py draws the head
and hair, extras.py what the star wears on its head, carries, and what shines behind it.

Chibi proportions: the figure is about 175 units tall, the head nearly half of it. Each part
is a function of the look that draws on a cairo context; the skeleton puts each part on a bone
and the whole-figure picture draws them all in slot order.
"""

import math

from canvas import (alpha, ellipse, fill_ink, ink, mix, outline_of, outlined_stroke, paint_shape, rgb,
                    rounded_rect, shade, shadow_inside, soft_fill, sparkle, star_path, tint)
from cast import SKIN

LINE = 2.4
HIP_Y = -30.0
NECK_Y = -76.0
HEAD = (0.0, -116.0)
HAIR_PIVOT = (0.0, -150.0)
SHOULDER_X = 23.0
SHOULDER_Y = -71.0
HALO = (0.0, -118.0)
GOLD = rgb("#f0c24a")
WHITE = rgb("#ffffff")


def C(text):
    return rgb(text)


def skin(look):
    return SKIN[look.skin]


# ---------------------------------------------------------------------------------------------
# Arms: each pose is the elbow and the hand relative to the right shoulder; left arms mirror it.
# ---------------------------------------------------------------------------------------------

POSES = {
    "down": ((5, 17), (8, 33)),
    "hip": ((14, 13), (5, 27)),
    "wave": ((13, -7), (17, -27)),
    "hold": ((5, 19), (-6, 25)),
    "mic": ((9, 16), (-8, -12)),
    "neck": ((10, 17), (-6.4, 8)),
    "strum": ((6, 18), (-13, 29)),
}


def arm_poses(look):
    """(left pose, right pose) for what the star carries."""
    return {
        "mic": ("hip", "mic"), "lightstick": ("down", "wave"), "trophy": ("hip", "wave"),
        "sceptre": ("down", "hold"), "guitar": ("neck", "strum"), "script": ("down", "hold"),
        "clapper": ("down", "hold"), "rose": ("hip", "hold"), "fan": ("down", "hold"),
    }.get(look.prop, ("down", "down") if look.level % 2 else ("hip", "down"))


def arm_points(side, pose):
    """Shoulder, elbow and hand of an arm in figure space; side is -1 (left) or 1 (right)."""
    (ex, ey), (hx, hy) = POSES[pose]
    sx = side * SHOULDER_X
    return (sx, SHOULDER_Y), (sx + side * ex, SHOULDER_Y + ey), (sx + side * hx, SHOULDER_Y + hy)


def hand_of(look, side):
    pose = arm_poses(look)[0 if side < 0 else 1]
    return arm_points(side, pose)[2]


def _stroke_polyline(ctx, points, width, colour, line=None):
    def build(c):
        c.move_to(*points[0])
        for p in points[1:]:
            c.line_to(*p)
    outlined_stroke(ctx, build, width, colour, line)


def draw_arm(look, side):
    def draw(ctx):
        pose = arm_poses(look)[0 if side < 0 else 1]
        shoulder, elbow, hand = arm_points(side, pose)
        sleeve = sleeve_colour(look)
        bare = look.top in ("dress", "gown") and look.sex == 1
        # the forearm first, the sleeve over the upper arm, then the hand
        _stroke_polyline(ctx, [elbow, hand], 10, skin(look) if bare or look.top == "tee" else sleeve)
        upper = [shoulder, elbow]
        if bare:
            _stroke_polyline(ctx, upper, 10, skin(look))
            cuff = None
        else:
            _stroke_polyline(ctx, upper, 13 if look.top in ("idol",) else 12, sleeve)
            cuff = accent(look)
        if cuff and look.top in ("suit", "tux", "coat", "robe", "sparkle", "jacket"):
            mx, my = elbow[0] + (hand[0] - elbow[0]) * 0.78, elbow[1] + (hand[1] - elbow[1]) * 0.78
            step = ((hand[0] - elbow[0]) * 0.05, (hand[1] - elbow[1]) * 0.05)
            _stroke_polyline(ctx, [(mx, my), (mx + step[0], my + step[1])], 10, cuff)
        ctx.new_path()
        ctx.arc(hand[0], hand[1], 6.2, 0, 2 * math.pi)
        soft_fill(ctx, skin(look), hand[1] - 6, hand[1] + 6)
        ink(ctx, width=LINE, fill=skin(look))
    return draw


def sleeve_colour(look):
    return C(look.top_colour)


def accent(look):
    return C(look.accent)


# ---------------------------------------------------------------------------------------------
# Legs and shoes
# ---------------------------------------------------------------------------------------------


def draw_legs(look):
    def draw(ctx):
        sk = skin(look)
        shoes = C(look.shoes)
        bottom = C(look.bottom_colour)
        if look.bottom == "gown":
            for s in (-1, 1):
                paint_shape(ctx, lambda c, s=s: ellipse(c, s * 9, -4, 9, 5), shoes, -9, 0)
            return
        for s in (-1, 1):
            x = s * 9.5
            if look.bottom == "pants":
                _stroke_polyline(ctx, [(x, HIP_Y + 2), (x + s * 0.8, -8)], 14, bottom)
            else:
                _stroke_polyline(ctx, [(x, HIP_Y + 6), (x + s * 0.6, -8)], 10.5, sk)
                if look.bottom == "shorts":
                    _stroke_polyline(ctx, [(x, HIP_Y + 2), (x + s * 0.4, HIP_Y + 11)], 15, bottom)
                else:  # socks under a skirt
                    _stroke_polyline(ctx, [(x + s * 0.5, -17), (x + s * 0.6, -9)], 10.5, tint(shoes, 0.75))
            paint_shape(ctx, lambda c, x=x, s=s: rounded_rect(c, x - 8 + s * 1.5, -10, 16, 10, 5), shoes, -10, 0)
            ctx.set_source_rgba(*alpha(tint(shoes, 0.6), 0.8))
            ctx.rectangle(x - 5 + s * 1.5, -8.5, 6, 2)
            ctx.fill()
    return draw


# ---------------------------------------------------------------------------------------------
# Torso and outfit
# ---------------------------------------------------------------------------------------------


def torso_path(ctx, flare=0.0):
    ctx.new_path()
    ctx.move_to(-8, NECK_Y + 1)
    ctx.curve_to(-16, NECK_Y + 2, -24, NECK_Y + 4, -25, NECK_Y + 14)
    ctx.curve_to(-25, -52, -20, -46, -20 - flare * 0.3, -40)
    ctx.curve_to(-21 - flare, -36, -22 - flare, -33, -22 - flare, HIP_Y + 2)
    ctx.curve_to(-10, HIP_Y + 5, 10, HIP_Y + 5, 22 + flare, HIP_Y + 2)
    ctx.curve_to(22 + flare, -33, 21 + flare, -36, 20 + flare * 0.3, -40)
    ctx.curve_to(20, -46, 25, -52, 25, NECK_Y + 14)
    ctx.curve_to(24, NECK_Y + 4, 16, NECK_Y + 2, 8, NECK_Y + 1)
    ctx.close_path()


def skirt_path(ctx, hem_y, hem_x, waist_y=-42):
    ctx.new_path()
    ctx.move_to(-20, waist_y)
    ctx.curve_to(-24, waist_y + 10, -hem_x + 4, hem_y - 8, -hem_x, hem_y)
    waves = 5
    for i in range(waves):
        x0 = -hem_x + 2 * hem_x * i / waves
        x1 = -hem_x + 2 * hem_x * (i + 1) / waves
        ctx.curve_to(x0 + (x1 - x0) * 0.3, hem_y + 3.5, x0 + (x1 - x0) * 0.7, hem_y + 3.5, x1, hem_y)
    ctx.curve_to(hem_x - 4, hem_y - 8, 24, waist_y + 10, 20, waist_y)
    ctx.close_path()


def draw_body(look):
    def draw(ctx):
        sk = skin(look)
        top = C(look.top_colour)
        acc = accent(look)
        # neck
        paint_shape(ctx, lambda c: rounded_rect(c, -6.5, NECK_Y - 8, 13, 14, 4), sk, NECK_Y - 8, NECK_Y + 6)
        # skirts and gowns hang from the waist, under the bodice
        if look.bottom in ("skirt", "gown") or look.top in ("dress", "gown"):
            long = look.bottom == "gown" or look.top == "gown"
            colour = C(look.bottom_colour)
            hem_y, hem_x = (-3, 34) if long else (-15, 29)
            paint_shape(ctx, lambda c: skirt_path(c, hem_y, hem_x), colour, -42, hem_y)
            ctx.set_source_rgba(*alpha(shade(colour, 0.45), 0.5))
            ctx.set_line_width(1.4)
            for x in (-0.45, 0, 0.45):
                ctx.move_to(x * 18, -36)
                ctx.line_to(x * hem_x * 1.05, hem_y - 2)
            ctx.stroke()
            if long:
                _sparkle_band(ctx, acc, hem_y - 6, hem_x - 4)
        elif look.bottom == "pants" or look.bottom == "shorts":
            pass
        flare = 2.0 if look.top in ("coat", "robe") else 0.0
        paint_shape(ctx, lambda c: torso_path(c, flare), top, NECK_Y, HIP_Y)
        shadow_inside(ctx, lambda c: torso_path(c, flare),
                      lambda c: (c.rectangle(8, NECK_Y, 30, 60)), top, 0.18)
        OUTFITS.get(look.top, _tee)(ctx, look, top, acc)
        for item in look.neck:
            NECKWEAR[item](ctx, look)
    return draw


def _sparkle_band(ctx, colour, y, half):
    for i in range(7):
        x = -half + 2 * half * i / 6
        sparkle(ctx, x, y + (2 if i % 2 else 0), 2.6, alpha(tint(colour, 0.3), 0.95))


def _tee(ctx, look, top, acc):
    ctx.new_path()
    ctx.arc(0, NECK_Y + 1, 8, 0, math.pi)
    ctx.set_source_rgba(*shade(top, 0.25))
    ctx.set_line_width(2)
    ctx.stroke()
    PRINTS[(look.level + look.sex) % len(PRINTS)](ctx, 0, -53, acc)


def _print_star(ctx, x, y, colour):
    star_path(ctx, x, y, 8, 3.6)
    fill_ink(ctx, colour, 1.4)


def _print_heart(ctx, x, y, colour):
    ctx.new_path()
    ctx.move_to(x, y + 7)
    ctx.curve_to(x - 10, y, x - 7, y - 8, x, y - 3)
    ctx.curve_to(x + 7, y - 8, x + 10, y, x, y + 7)
    ctx.close_path()
    fill_ink(ctx, colour, 1.4)


def _print_note(ctx, x, y, colour):
    ctx.new_path()
    ellipse(ctx, x - 3, y + 5, 3.6, 2.8)
    fill_ink(ctx, colour, 1.2)
    ctx.new_path()
    ctx.move_to(x + 0.4, y + 5)
    ctx.line_to(x + 0.4, y - 7)
    ctx.curve_to(x + 4, y - 5, x + 6, y - 4, x + 6, y - 1)
    ctx.set_source_rgba(*outline_of(colour))
    ctx.set_line_width(1.8)
    ctx.stroke()


PRINTS = [_print_star, _print_heart, _print_note]


def _hoodie(ctx, look, top, acc):
    # the hood behind the neck, the pocket and the strings
    ctx.new_path()
    ctx.move_to(-12, NECK_Y + 2)
    ctx.curve_to(-8, NECK_Y + 9, 8, NECK_Y + 9, 12, NECK_Y + 2)
    ctx.set_source_rgba(*shade(top, 0.3))
    ctx.set_line_width(3)
    ctx.stroke()
    paint_shape(ctx, lambda c: rounded_rect(c, -13, -46, 26, 11, 4), tint(top, 0.1), -46, -35, width=1.6)
    ctx.set_source_rgba(*acc)
    ctx.set_line_width(1.6)
    for x in (-4, 4):
        ctx.move_to(x, NECK_Y + 6)
        ctx.line_to(x, NECK_Y + 16)
    ctx.stroke()


def _sailor(ctx, look, top, acc):
    ctx.new_path()
    ctx.move_to(-20, NECK_Y + 3)
    ctx.line_to(0, NECK_Y + 20)
    ctx.line_to(20, NECK_Y + 3)
    ctx.line_to(15, NECK_Y)
    ctx.line_to(0, NECK_Y + 10)
    ctx.line_to(-15, NECK_Y)
    ctx.close_path()
    fill_ink(ctx, acc, 1.6)
    _bow(ctx, 0, NECK_Y + 19, 7, rgb("#e84a5f"))


def _bow(ctx, x, y, r, colour):
    for s in (-1, 1):
        ctx.new_path()
        ctx.move_to(x, y)
        ctx.curve_to(x + s * r, y - r * 0.9, x + s * r * 1.3, y + r * 0.2, x + s * r * 1.1, y + r * 0.7)
        ctx.close_path()
        fill_ink(ctx, colour, 1.4)
    ctx.new_path()
    ctx.arc(x, y, r * 0.3, 0, 2 * math.pi)
    ctx.set_source_rgba(*tint(colour, 0.2))
    ctx.fill_preserve()
    ink(ctx, width=1.2, fill=colour)


def _open_front(ctx, inner, lapel, depth=30):
    ctx.new_path()
    ctx.move_to(-8, NECK_Y + 1)
    ctx.line_to(-5, HIP_Y + 3)
    ctx.line_to(5, HIP_Y + 3)
    ctx.line_to(8, NECK_Y + 1)
    ctx.close_path()
    ctx.set_source_rgba(*inner)
    ctx.fill()
    for s in (-1, 1):
        ctx.new_path()
        ctx.move_to(s * 8, NECK_Y + 1)
        ctx.line_to(s * 15, NECK_Y + 5)
        ctx.line_to(s * 6, NECK_Y + depth * 0.6)
        ctx.line_to(s * 5, NECK_Y + depth)
        ctx.set_source_rgba(*lapel)
        ctx.set_line_width(2.2)
        ctx.stroke()


def _jacket(ctx, look, top, acc):
    _open_front(ctx, acc, shade(top, 0.35))
    ctx.set_source_rgba(*shade(top, 0.35))
    ctx.arc(-12, -44, 1.5, 0, 2 * math.pi)
    ctx.fill()


def _idol(ctx, look, top, acc):
    # puffed shoulders, a frilled front and a star at the chest
    for s in (-1, 1):
        paint_shape(ctx, lambda c, s=s: ellipse(c, s * 22, NECK_Y + 9, 9, 8), tint(top, 0.15), NECK_Y, NECK_Y + 18, width=1.8)
    ctx.set_source_rgba(*acc)
    for i in range(4):
        ctx.arc(0, NECK_Y + 12 + i * 8, 3.4, 0, 2 * math.pi)
        ctx.fill()
    _waistband(ctx, -40, acc, 3.2)
    star_path(ctx, -12, -60, 5, 2.2)
    ctx.set_source_rgba(*GOLD)
    ctx.fill()


def _sparkle(ctx, look, top, acc):
    _open_front(ctx, acc, tint(top, 0.4), 26)
    # sequins
    ctx.save()
    torso_path(ctx)
    ctx.clip()
    for i in range(22):
        x = -22 + (i * 37 % 44)
        y = NECK_Y + 6 + (i * 23 % 40)
        if abs(x) < 9:
            continue
        ctx.arc(x, y, 1.2, 0, 2 * math.pi)
        ctx.set_source_rgba(*alpha(tint(acc, 0.5), 0.9))
        ctx.fill()
    ctx.restore()


def _suit(ctx, look, top, acc):
    _open_front(ctx, WHITE, shade(top, 0.35), 26)
    for s in (-1, 1):
        ctx.new_path()
        ctx.move_to(s * 8, NECK_Y + 1)
        ctx.line_to(s * 15, NECK_Y + 5)
        ctx.line_to(s * 6, NECK_Y + 18)
        ctx.close_path()
        ctx.set_source_rgba(*acc)
        ctx.fill()
    ctx.set_source_rgba(*acc)
    ctx.arc(-13, -58, 2, 0, 2 * math.pi)
    ctx.fill()


def _tux(ctx, look, top, acc):
    _open_front(ctx, WHITE, rgb("#111122"), 28)
    for s in (-1, 1):
        ctx.new_path()
        ctx.move_to(s * 8, NECK_Y + 1)
        ctx.line_to(s * 16, NECK_Y + 6)
        ctx.line_to(s * 6, NECK_Y + 22)
        ctx.close_path()
        ctx.set_source_rgba(*mix(top, rgb("#000000"), 0.25) if top[0] < 0.5 else shade(top, 0.15))
        ctx.fill()
    ctx.set_source_rgba(*acc)
    for y in (-52, -44):
        ctx.arc(0, y, 1.3, 0, 2 * math.pi)
        ctx.fill()


def _waistband(ctx, y, colour, width):
    ctx.new_path()
    ctx.move_to(-21, y)
    ctx.line_to(21, y)
    ctx.set_source_rgba(*colour)
    ctx.set_line_width(width)
    ctx.stroke()


def _dress(ctx, look, top, acc):
    _waistband(ctx, -41, acc, 3)
    _bow(ctx, 0, NECK_Y + 6, 6, acc if acc != WHITE else rgb("#ff7f9f"))


def _gown(ctx, look, top, acc):
    # a sweetheart neckline over bare shoulders, jewels at the waist
    sk = skin(look)
    ctx.new_path()
    ctx.move_to(-25, NECK_Y + 12)
    ctx.curve_to(-20, NECK_Y + 3, -12, NECK_Y + 1, -8, NECK_Y + 1)
    ctx.line_to(8, NECK_Y + 1)
    ctx.curve_to(12, NECK_Y + 1, 20, NECK_Y + 3, 25, NECK_Y + 12)
    ctx.curve_to(14, NECK_Y + 10, 6, NECK_Y + 12, 0, NECK_Y + 17)
    ctx.curve_to(-6, NECK_Y + 12, -14, NECK_Y + 10, -25, NECK_Y + 12)
    ctx.close_path()
    fill_ink(ctx, sk, 1.6)
    for x in (-10, 0, 10):
        star_path(ctx, x, -41, 3, 1.3)
        ctx.set_source_rgba(*acc)
        ctx.fill()


def _coat(ctx, look, top, acc):
    _open_front(ctx, acc, shade(top, 0.3), 30)
    for s in (-1, 1):  # a fur-trimmed collar
        ctx.new_path()
        ctx.arc(s * 11, NECK_Y + 4, 6, 0, 2 * math.pi)
        ctx.set_source_rgba(*tint(acc, 0.6))
        ctx.fill_preserve()
        ink(ctx, width=1.4, fill=acc)
    ctx.set_source_rgba(*GOLD)
    for y in (-58, -48, -38):
        ctx.arc(-11, y, 1.5, 0, 2 * math.pi)
        ctx.fill()


def _robe(ctx, look, top, acc):
    # crossed collar and a broad sash
    ctx.new_path()
    ctx.move_to(-10, NECK_Y + 1)
    ctx.line_to(12, -46)
    ctx.move_to(10, NECK_Y + 1)
    ctx.line_to(-2, -58)
    ctx.set_source_rgba(*acc)
    ctx.set_line_width(4)
    ctx.stroke()
    paint_shape(ctx, lambda c: rounded_rect(c, -22, -46, 44, 9, 2), acc, -46, -37, width=1.6)
    ctx.set_source_rgba(*shade(acc, 0.4))
    ctx.arc(0, -41.5, 2.2, 0, 2 * math.pi)
    ctx.fill()


OUTFITS = {"tee": _tee, "hoodie": _hoodie, "sailor": _sailor, "jacket": _jacket, "idol": _idol, "sparkle": _sparkle,
           "suit": _suit, "tux": _tux, "dress": _dress, "gown": _gown, "coat": _coat, "robe": _robe}


def _strap(ctx, half, bottom, colour, width):
    """A cord from both sides of the neck down to what hangs on it."""
    ctx.new_path()
    ctx.move_to(-half, NECK_Y + 1)
    ctx.line_to(0, bottom)
    ctx.line_to(half, NECK_Y + 1)
    ctx.set_source_rgba(*colour)
    ctx.set_line_width(width)
    ctx.stroke()


def _lanyard(ctx, look):
    _strap(ctx, 7, -52, rgb("#4d7fd0"), 1.8)
    paint_shape(ctx, lambda c: rounded_rect(c, -6, -53, 12, 14, 2), WHITE, -53, -39, width=1.4)
    ctx.set_source_rgba(*rgb("#9fb5e0"))
    ctx.rectangle(-4, -50, 8, 3)
    ctx.fill()


def _headphones(ctx, look):
    ctx.new_path()
    ctx.arc(0, NECK_Y + 2, 13, 0.1 * math.pi, 0.9 * math.pi)
    ctx.set_source_rgba(*rgb("#3a3550"))
    ctx.set_line_width(3.5)
    ctx.stroke()
    for s in (-1, 1):
        paint_shape(ctx, lambda c, s=s: ellipse(c, s * 13, NECK_Y + 6, 5, 6), rgb("#ff6b6b"), NECK_Y, NECK_Y + 12, width=1.6)


def _bowtie(ctx, look):
    colour = rgb("#111122") if look.top_colour in ("#f5f3ee", "#ffffff", "#f0c24a") and look.top != "tux" else accent(look)
    if look.top == "tux":
        colour = rgb("#111122") if look.top_colour != "#ffffff" else accent(look)
    for s in (-1, 1):
        ctx.new_path()
        ctx.move_to(0, NECK_Y + 5)
        ctx.line_to(s * 8, NECK_Y + 1)
        ctx.line_to(s * 8, NECK_Y + 9)
        ctx.close_path()
        fill_ink(ctx, colour, 1.2)
    ctx.arc(0, NECK_Y + 5, 2, 0, 2 * math.pi)
    ctx.set_source_rgba(*tint(colour, 0.2))
    ctx.fill()


def _tie(ctx, look):
    colour = rgb("#e84a5f") if look.level < 19 else GOLD
    ctx.new_path()
    ctx.move_to(-3, NECK_Y + 2)
    ctx.line_to(3, NECK_Y + 2)
    ctx.line_to(4, -46)
    ctx.line_to(0, -42)
    ctx.line_to(-4, -46)
    ctx.close_path()
    fill_ink(ctx, colour, 1.2)


def _medal(ctx, look):
    _strap(ctx, 6, -56, rgb("#d83a52"), 2.4)
    paint_shape(ctx, lambda c: c.arc(0, -52, 6, 0, 2 * math.pi), GOLD, -58, -46, width=1.6)
    star_path(ctx, 0, -52, 3.6, 1.6)
    ctx.set_source_rgba(*tint(GOLD, 0.6))
    ctx.fill()


def _necklace(ctx, look):
    ctx.new_path()
    ctx.arc(0, NECK_Y - 2, 9, 0.15 * math.pi, 0.85 * math.pi)
    ctx.set_source_rgba(*GOLD)
    ctx.set_line_width(1.3)
    ctx.stroke()
    ctx.new_path()
    ctx.arc(0, NECK_Y + 7.5, 2.2, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb("#8fe3ff"))
    ctx.fill_preserve()
    ink(ctx, width=1, fill=GOLD)


def _badge(ctx, look):
    star_path(ctx, 13, -60, 6, 2.8)
    fill_ink(ctx, GOLD, 1.4)


def _scarf(ctx, look):
    colour = rgb("#e84a5f") if look.sex == 0 else rgb("#ffd0e4")
    paint_shape(ctx, lambda c: rounded_rect(c, -13, NECK_Y - 3, 26, 9, 4.5), colour, NECK_Y - 3, NECK_Y + 6, width=1.8)
    paint_shape(ctx, lambda c: rounded_rect(c, 4, NECK_Y + 3, 8, 20, 3), colour, NECK_Y + 3, NECK_Y + 23, width=1.8)


NECKWEAR = {"lanyard": _lanyard, "headphones": _headphones, "bowtie": _bowtie, "tie": _tie, "medal": _medal,
            "necklace": _necklace, "badge": _badge, "scarf": _scarf}
