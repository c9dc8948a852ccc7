"""Draws a star's body parts in figure space: canvas units, feet at (0, 0), y down.

Chibi proportions: the figure is about 175 units tall, the head nearly half of it. Each part
is a function of the look that draws on a cairo context; the skeleton puts each part on a bone
and the whole-figure picture draws them all in slot order.
"""

import math

import cairo

from canvas import (alpha, ellipse, ink, mix, outline_of, paint_shape, radial_glow, rgb, rounded_rect,
                    shade, shadow_inside, smooth_closed, soft_fill, sparkle, star_path, tint)
from cast import EYES, HAIR, SKIN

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
    for w, c in ((width + 2 * LINE, line or outline_of(colour)), (width, colour)):
        ctx.new_path()
        ctx.move_to(*points[0])
        for p in points[1:]:
            ctx.line_to(*p)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(w)
        ctx.set_source_rgba(*c)
        ctx.stroke()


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
            _stroke_polyline(ctx, [(mx, my), (mx + (hand[0] - elbow[0]) * 0.05, my + (hand[1] - elbow[1]) * 0.05)], 10, cuff)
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


def _collar_v(ctx, colour, depth=14, width=9):
    ctx.new_path()
    ctx.move_to(-width, NECK_Y + 1)
    ctx.line_to(0, NECK_Y + depth)
    ctx.line_to(width, NECK_Y + 1)
    ctx.close_path()
    ctx.set_source_rgba(*colour)
    ctx.fill_preserve()
    ink(ctx, width=1.8, fill=colour)


def _tee(ctx, look, top, acc):
    ctx.new_path()
    ctx.arc(0, NECK_Y + 1, 8, 0, math.pi)
    ctx.set_source_rgba(*shade(top, 0.25))
    ctx.set_line_width(2)
    ctx.stroke()
    star_path(ctx, 0, -53, 8, 3.6)
    ctx.set_source_rgba(*acc)
    ctx.fill_preserve()
    ink(ctx, width=1.4, fill=acc)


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
    ctx.set_source_rgba(*acc)
    ctx.fill_preserve()
    ink(ctx, width=1.6, fill=acc)
    _bow(ctx, 0, NECK_Y + 19, 7, rgb("#e84a5f"))


def _bow(ctx, x, y, r, colour):
    for s in (-1, 1):
        ctx.new_path()
        ctx.move_to(x, y)
        ctx.curve_to(x + s * r, y - r * 0.9, x + s * r * 1.3, y + r * 0.2, x + s * r * 1.1, y + r * 0.7)
        ctx.close_path()
        ctx.set_source_rgba(*colour)
        ctx.fill_preserve()
        ink(ctx, width=1.4, fill=colour)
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
    ctx.new_path()
    ctx.move_to(-21, -40)
    ctx.line_to(21, -40)
    ctx.set_source_rgba(*acc)
    ctx.set_line_width(3.2)
    ctx.stroke()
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


def _dress(ctx, look, top, acc):
    ctx.new_path()
    ctx.move_to(-21, -41)
    ctx.line_to(21, -41)
    ctx.set_source_rgba(*acc)
    ctx.set_line_width(3)
    ctx.stroke()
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
    ctx.set_source_rgba(*sk)
    ctx.fill_preserve()
    ink(ctx, width=1.6, fill=sk)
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


def _lanyard(ctx, look):
    ctx.new_path()
    ctx.move_to(-7, NECK_Y + 1)
    ctx.line_to(0, -52)
    ctx.line_to(7, NECK_Y + 1)
    ctx.set_source_rgba(*rgb("#4d7fd0"))
    ctx.set_line_width(1.8)
    ctx.stroke()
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
        ctx.set_source_rgba(*colour)
        ctx.fill_preserve()
        ink(ctx, width=1.2, fill=colour)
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
    ctx.set_source_rgba(*colour)
    ctx.fill_preserve()
    ink(ctx, width=1.2, fill=colour)


def _medal(ctx, look):
    ctx.new_path()
    ctx.move_to(-6, NECK_Y + 1)
    ctx.line_to(0, -56)
    ctx.line_to(6, NECK_Y + 1)
    ctx.set_source_rgba(*rgb("#d83a52"))
    ctx.set_line_width(2.4)
    ctx.stroke()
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
    ctx.set_source_rgba(*GOLD)
    ctx.fill_preserve()
    ink(ctx, width=1.4, fill=GOLD)


def _scarf(ctx, look):
    colour = rgb("#e84a5f") if look.sex == 0 else rgb("#ffd0e4")
    paint_shape(ctx, lambda c: rounded_rect(c, -13, NECK_Y - 3, 26, 9, 4.5), colour, NECK_Y - 3, NECK_Y + 6, width=1.8)
    paint_shape(ctx, lambda c: rounded_rect(c, 4, NECK_Y + 3, 8, 20, 3), colour, NECK_Y + 3, NECK_Y + 23, width=1.8)


NECKWEAR = {"lanyard": _lanyard, "headphones": _headphones, "bowtie": _bowtie, "tie": _tie, "medal": _medal,
            "necklace": _necklace, "badge": _badge, "scarf": _scarf}


# ---------------------------------------------------------------------------------------------
# Head and face
# ---------------------------------------------------------------------------------------------


def head_path(ctx):
    cx, cy = HEAD
    pts = [(0, -40), (28, -36), (43, -14), (41, 8), (28, 32), (0, 40)]
    full = pts + [(-x, y) for x, y in reversed(pts[1:-1])]
    smooth_closed(ctx, [(cx + x, cy + y) for x, y in full], 0.9)


def draw_head(look):
    def draw(ctx):
        sk = skin(look)
        cx, cy = HEAD
        for s in (-1, 1):
            paint_shape(ctx, lambda c, s=s: ellipse(c, cx + s * 41, cy + 6, 7, 8.5), sk, cy - 2, cy + 14)
        ctx.new_path()
        head_path(ctx)
        ctx.set_source(_skin_gradient(sk))
        ctx.fill_preserve()
        ink(ctx, width=LINE, fill=sk)
        # blush, nose, mouth, brows
        for s in (-1, 1):
            g = cairo.RadialGradient(cx + s * 25, cy + 14, 0, cx + s * 25, cy + 14, 9)
            g.add_color_stop_rgba(0, *alpha(rgb("#ff8fa3"), 0.55))
            g.add_color_stop_rgba(1, *alpha(rgb("#ff8fa3"), 0))
            ctx.set_source(g)
            ctx.arc(cx + s * 25, cy + 14, 9, 0, 2 * math.pi)
            ctx.fill()
        ctx.set_source_rgba(*alpha(shade(sk, 0.5), 0.6))
        ctx.arc(cx, cy + 12, 1.2, 0, 2 * math.pi)
        ctx.fill()
        MOUTHS[look.mouth](ctx, cx, cy + 21)
        brow = outline_of(HAIR[look.hair_colour])
        for s in (-1, 1):
            ctx.new_path()
            if look.sex == 0:
                ctx.move_to(cx + s * 10, cy - 11)
                ctx.line_to(cx + s * 24, cy - 13)
                ctx.set_line_width(2.6)
            else:
                ctx.move_to(cx + s * 11, cy - 11)
                ctx.curve_to(cx + s * 15, cy - 14, cx + s * 20, cy - 14, cx + s * 24, cy - 12)
                ctx.set_line_width(1.8)
            ctx.set_source_rgba(*brow)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.stroke()
        if look.sex == 1 and look.level >= 7:  # earrings from the idol tier on
            for s in (-1, 1):
                ctx.new_path()
                ctx.arc(cx + s * 41, cy + 17, 2.4, 0, 2 * math.pi)
                ctx.set_source_rgba(*(GOLD if look.level >= 19 else rgb("#8fe3ff")))
                ctx.fill_preserve()
                ink(ctx, width=1, fill=GOLD)
    return draw


def _skin_gradient(sk):
    cx, cy = HEAD
    g = cairo.RadialGradient(cx - 8, cy - 14, 6, cx, cy, 48)
    g.add_color_stop_rgba(0, *tint(sk, 0.35))
    g.add_color_stop_rgba(0.7, *sk)
    g.add_color_stop_rgba(1, *shade(sk, 0.08))
    return g


def _mouth_smile(ctx, x, y):
    ctx.new_path()
    ctx.move_to(x - 5, y - 1)
    ctx.curve_to(x - 2, y + 3, x + 2, y + 3, x + 5, y - 1)
    ctx.set_source_rgba(*INK_MOUTH)
    ctx.set_line_width(1.9)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()


def _mouth_open(ctx, x, y):
    ctx.new_path()
    ctx.move_to(x - 5.5, y - 2)
    ctx.curve_to(x - 4, y + 6, x + 4, y + 6, x + 5.5, y - 2)
    ctx.close_path()
    ctx.set_source_rgba(*rgb("#b8404e"))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip_preserve()
    ctx.new_path()
    ellipse(ctx, x, y + 4.5, 3.5, 2.2)
    ctx.set_source_rgba(*rgb("#ff8f9a"))
    ctx.fill()
    ctx.restore()
    ink(ctx, INK_MOUTH, 1.6)


def _mouth_cat(ctx, x, y):
    ctx.new_path()
    ctx.move_to(x - 6, y - 1.5)
    ctx.curve_to(x - 4.5, y + 2.5, x - 1, y + 2.5, x, y)
    ctx.curve_to(x + 1, y + 2.5, x + 4.5, y + 2.5, x + 6, y - 1.5)
    ctx.set_source_rgba(*INK_MOUTH)
    ctx.set_line_width(1.7)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()


def _mouth_grin(ctx, x, y):
    ctx.new_path()
    ctx.move_to(x - 6.5, y - 2)
    ctx.line_to(x + 6.5, y - 2)
    ctx.curve_to(x + 5, y + 6, x - 5, y + 6, x - 6.5, y - 2)
    ctx.close_path()
    ctx.set_source_rgba(*rgb("#b8404e"))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip_preserve()
    ctx.new_path()
    ctx.rectangle(x - 7, y - 3, 14, 3.2)
    ctx.set_source_rgba(*WHITE)
    ctx.fill()
    ctx.restore()
    ink(ctx, INK_MOUTH, 1.6)


INK_MOUTH = rgb("#6a2f3a")
MOUTHS = {"smile": _mouth_smile, "open": _mouth_open, "cat": _mouth_cat, "grin": _mouth_grin}

EYE_X = 17.0
EYE_Y = HEAD[1] + 3


def draw_eyes_open(look):
    def draw(ctx):
        iris = EYES[look.eyes]
        for s in (-1, 1):
            x, y = HEAD[0] + s * EYE_X, EYE_Y
            ctx.new_path()
            ellipse(ctx, x, y, 7.6, 9.6)
            g = cairo.LinearGradient(0, y - 9.6, 0, y + 9.6)
            g.add_color_stop_rgba(0, *shade(iris, 0.7))
            g.add_color_stop_rgba(0.55, *iris)
            g.add_color_stop_rgba(1, *tint(iris, 0.45))
            ctx.set_source(g)
            ctx.fill_preserve()
            ink(ctx, rgb("#2a1f33"), 1.4)
            ctx.new_path()
            ellipse(ctx, x, y + 0.5, 3.6, 4.8)
            ctx.set_source_rgba(*alpha(rgb("#1f1526"), 0.8))
            ctx.fill()
            ctx.arc(x - s * 0.5 - 2.6, y - 3.6, 2.9, 0, 2 * math.pi)
            ctx.set_source_rgba(*WHITE)
            ctx.fill()
            ctx.arc(x + 2.6, y + 4, 1.3, 0, 2 * math.pi)
            ctx.fill()
            _lid(ctx, look, x, y, s)
    return draw


def _lid(ctx, look, x, y, s):
    ctx.new_path()
    ctx.arc(x, y + 1, 9.2, math.pi * 1.12, math.pi * 1.88)
    ctx.set_source_rgba(*rgb("#2a1f33"))
    ctx.set_line_width(2.6 if look.sex == 1 else 2.0)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    if look.sex == 1:
        ctx.new_path()
        ox, oy = x + s * 9.2 * math.cos(math.pi * 0.12), y + 1 - 9.2 * math.sin(math.pi * 0.12)
        ctx.move_to(ox, oy)
        ctx.line_to(ox + s * 3.4, oy - 2.6)
        ctx.set_line_width(1.8)
        ctx.stroke()


def draw_eyes_shut(look):
    def draw(ctx):
        for s in (-1, 1):
            x, y = HEAD[0] + s * EYE_X, EYE_Y + 2
            ctx.new_path()
            ctx.move_to(x - 7, y - 1)
            ctx.curve_to(x - 3, y + 4, x + 3, y + 4, x + 7, y - 1)
            ctx.set_source_rgba(*rgb("#2a1f33"))
            ctx.set_line_width(2.4)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.stroke()
            if look.sex == 1:
                ctx.move_to(x + s * 7, y - 1)
                ctx.line_to(x + s * 9.5, y - 3)
                ctx.set_line_width(1.6)
                ctx.stroke()
    return draw


# ---------------------------------------------------------------------------------------------
# Hair: the back part hangs behind head and body, the front part frames the face
# ---------------------------------------------------------------------------------------------

HAIR_C = (0.0, -121.0)
HAIR_RX, HAIR_RY = 49.0, 46.0


def _hair_fill(ctx, colour, y0=-170, y1=-60):
    ctx.set_source(vgrad_hair(colour, y0, y1))
    ctx.fill_preserve()
    ink(ctx, width=LINE, fill=colour)


def vgrad_hair(colour, y0, y1):
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgba(0, *tint(colour, 0.12))
    g.add_color_stop_rgba(0.6, *colour)
    g.add_color_stop_rgba(1, *shade(colour, 0.18))
    return g


def _lock(ctx, x0, y0, x1, y1, length, bend=0.0, width=None):
    """A tapering strand from the span (x0, y0)-(x1, y1) down to a tip `length` below."""
    mx = (x0 + x1) / 2 + bend
    tip = (mx, max(y0, y1) + length)
    ctx.new_sub_path()
    ctx.move_to(x0, y0)
    ctx.curve_to(x0 + bend * 0.3, y0 + length * 0.55, tip[0] - (x1 - x0) * 0.25, tip[1] - length * 0.15, *tip)
    ctx.curve_to(tip[0] + (x1 - x0) * 0.3, tip[1] - length * 0.2, x1 + bend * 0.3, y1 + length * 0.5, x1, y1)
    ctx.close_path()


def draw_hair_back(look):
    def draw(ctx):
        colour = HAIR[look.hair_colour]
        cx, cy = HAIR_C
        ctx.new_path()
        style = look.hair
        if style in ("long", "wavy", "braid") or (style == "tied"):
            bottom = {"long": -44, "wavy": -46, "braid": -70, "tied": -56}[style]
            ctx.move_to(cx - HAIR_RX, cy)
            ctx.curve_to(cx - HAIR_RX, cy - 60, cx + HAIR_RX, cy - 60, cx + HAIR_RX, cy)
            if style == "wavy":
                ctx.curve_to(cx + 56, -86, cx + 44, -70, cx + 50, bottom)
                for i in range(4):
                    x0 = 50 - 25 * i
                    ctx.curve_to(x0 - 6, bottom + 8, x0 - 19, bottom + 8, x0 - 25, bottom)
            elif style == "braid":
                ctx.curve_to(cx + 52, -100, cx + 40, -86, cx + 30, -84)
                ctx.line_to(cx - 30, -84)
                ctx.curve_to(cx - 40, -86, cx - 52, -100, cx - HAIR_RX, cy)
            else:
                ctx.curve_to(cx + 54, -90, cx + 46, -70, cx + 44, bottom)
                ctx.curve_to(cx + 20, bottom + 6, cx - 20, bottom + 6, cx - 44, bottom)
                ctx.curve_to(cx - 46, -70, cx - 54, -90, cx - HAIR_RX, cy)
            ctx.close_path()
            _hair_fill(ctx, colour)
            if style == "braid":  # a braid over the shoulder
                for i in range(5):
                    ctx.new_path()
                    ellipse(ctx, 36 - i * 0.8, -94 + i * 9, 7 - i * 0.5, 6)
                    _hair_fill(ctx, colour)
                _bow(ctx, 32, -50, 5, rgb("#ff7f9f"))
            if style == "tied":  # a long tail gathered behind
                ctx.new_path()
                _lock(ctx, -12, -90, 12, -90, 40, bend=2)
                _hair_fill(ctx, colour)
                paint_shape(ctx, lambda c: rounded_rect(c, -9, -94, 18, 7, 3), GOLD, -94, -87, width=1.4)
        elif style == "twintails":
            for s in (-1, 1):
                ctx.new_path()
                ctx.move_to(s * 40, -142)
                ctx.curve_to(s * 72, -134, s * 70, -96, s * 60, -62)
                ctx.curve_to(s * 56, -56, s * 52, -58, s * 50, -64)
                ctx.curve_to(s * 56, -96, s * 50, -120, s * 36, -128)
                ctx.close_path()
                _hair_fill(ctx, colour)
            ctx.new_path()
            ellipse(ctx, cx, cy, HAIR_RX, HAIR_RY)
            _hair_fill(ctx, colour)
        elif style == "ponytail":
            ctx.new_path()
            ctx.move_to(22, -158)
            ctx.curve_to(64, -160, 66, -112, 52, -80)
            ctx.curve_to(50, -74, 44, -76, 44, -82)
            ctx.curve_to(52, -110, 46, -140, 18, -146)
            ctx.close_path()
            _hair_fill(ctx, colour)
            ctx.new_path()
            ellipse(ctx, cx, cy, HAIR_RX, HAIR_RY)
            _hair_fill(ctx, colour)
        elif style == "bob":
            ctx.move_to(cx - HAIR_RX, cy)
            ctx.curve_to(cx - HAIR_RX, cy - 62, cx + HAIR_RX, cy - 62, cx + HAIR_RX, cy)
            ctx.curve_to(cx + 52, -98, cx + 50, -88, cx + 44, -84)
            ctx.curve_to(cx + 20, -80, cx - 20, -80, cx - 44, -84)
            ctx.curve_to(cx - 50, -88, cx - 52, -98, cx - HAIR_RX, cy)
            ctx.close_path()
            _hair_fill(ctx, colour)
        elif style == "bun":
            ellipse(ctx, cx, cy, HAIR_RX, HAIR_RY)
            _hair_fill(ctx, colour)
            ctx.new_path()
            ctx.arc(0, -166, 15, 0, 2 * math.pi)
            _hair_fill(ctx, colour)
        elif style == "nape":  # short, a little longer at the nape
            ctx.move_to(cx - HAIR_RX, cy)
            ctx.curve_to(cx - HAIR_RX, cy - 62, cx + HAIR_RX, cy - 62, cx + HAIR_RX, cy)
            ctx.curve_to(cx + 50, -104, cx + 46, -94, cx + 40, -92)
            ctx.line_to(cx - 40, -92)
            ctx.curve_to(cx - 46, -94, cx - 50, -104, cx - HAIR_RX, cy)
            ctx.close_path()
            _hair_fill(ctx, colour)
        else:  # short
            ellipse(ctx, cx, cy - 1, HAIR_RX - 1, HAIR_RY)
            _hair_fill(ctx, colour)
    return draw


def _fringe_points(style):
    """The lower edge of the fringe, right to left: (x, y, kind) with kind 't' a tip, 'n' a notch."""
    return {
        "straight": [(44, -96, 't'), (36, -124, 'n'), (26, -123, 't'), (16, -128, 'n'), (6, -122, 't'), (-4, -128, 'n'),
                     (-14, -123, 't'), (-24, -128, 'n'), (-34, -123, 't'), (-38, -124, 'n'), (-44, -96, 't')],
        "side": [(45, -104, 't'), (38, -118, 'n'), (30, -116, 't'), (20, -132, 'n'), (4, -128, 't'), (-10, -146, 'n'),
                 (-22, -128, 't'), (-34, -140, 'n'), (-42, -112, 't')],
        "curtain": [(44, -100, 't'), (38, -120, 'n'), (28, -122, 't'), (6, -150, 'n'), (0, -140, 't'), (-6, -150, 'n'),
                    (-28, -122, 't'), (-38, -120, 'n'), (-44, -100, 't')],
        "spiky": [(46, -110, 't'), (36, -128, 'n'), (28, -118, 't'), (18, -134, 'n'), (9, -120, 't'), (0, -136, 'n'),
                  (-9, -120, 't'), (-18, -134, 'n'), (-28, -118, 't'), (-36, -128, 'n'), (-46, -110, 't')],
        "messy": [(45, -106, 't'), (36, -126, 'n'), (26, -120, 't'), (14, -136, 'n'), (6, -122, 't'), (-6, -138, 'n'),
                  (-16, -124, 't'), (-26, -134, 'n'), (-34, -118, 't'), (-38, -126, 'n'), (-45, -106, 't')],
        "quiff": [(45, -110, 't'), (38, -134, 'n'), (24, -140, 't'), (10, -152, 'n'), (-6, -146, 't'), (-22, -152, 'n'),
                  (-34, -136, 't'), (-45, -110, 't')],
        "bowl": [(45, -108, 't'), (30, -126, 'n'), (0, -128, 't'), (-30, -126, 'n'), (-45, -108, 't')],
        "wisps": [(45, -92, 't'), (38, -122, 'n'), (30, -118, 't'), (18, -134, 'n'), (8, -124, 't'), (0, -134, 'n'),
                  (-8, -124, 't'), (-18, -134, 'n'), (-30, -118, 't'), (-38, -122, 'n'), (-45, -92, 't')],
    }[style]


def front_hair_path(ctx, look):
    cx, cy = HAIR_C
    pts = _fringe_points(look.fringe)
    top = cy - HAIR_RY - (10 if look.fringe == "quiff" else 0)
    ctx.new_path()
    ctx.move_to(-50, cy + 6)
    if look.fringe == "spiky":
        spikes = [(-52, -136), (-40, -166), (-22, -162), (-10, -180), (6, -166), (22, -178), (32, -160), (48, -160), (52, -128)]
        prev = (-50, cy + 6)
        for p in spikes:
            ctx.curve_to(prev[0] + (p[0] - prev[0]) * 0.2, prev[1] - 6, p[0] - (p[0] - prev[0]) * 0.2, p[1] + 4, *p)
            prev = p
        ctx.line_to(50, cy + 6)
    else:
        ctx.curve_to(-54, cy - 30, -40, top, cx, top)
        ctx.curve_to(40, top, 54, cy - 30, 50, cy + 6)
    prev = (50, cy + 6)
    for x, y, kind in pts:
        if kind == 't':
            ctx.curve_to(prev[0] - 1, prev[1] + (y - prev[1]) * 0.6, x + 2, y - 6, x, y)
        else:
            ctx.curve_to(prev[0] - 2, prev[1] - 4, x + 3, y + 3, x, y)
        prev = (x, y)
    ctx.curve_to(prev[0] - 2, prev[1] - 4, -52, cy + 10, -50, cy + 6)
    ctx.close_path()


def draw_hair_front(look):
    def draw(ctx):
        colour = HAIR[look.hair_colour]
        front_hair_path(ctx, look)
        _hair_fill(ctx, colour, -175, -95)
        # the glossy ring of light across the crown
        ctx.save()
        front_hair_path(ctx, look)
        ctx.clip()
        ctx.new_path()
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_source_rgba(*alpha(tint(colour, 0.55), 0.75))
        ctx.set_line_width(4.5)
        for a0, a1 in ((1.16, 1.34), (1.42, 1.58), (1.66, 1.82)):
            ctx.new_path()
            ctx.arc(HAIR_C[0], HAIR_C[1] + 4, 38, a0 * math.pi, a1 * math.pi)
            ctx.stroke()
        ctx.restore()
        if look.hair == "twintails":
            for s in (-1, 1):
                _bow(ctx, s * 42, -138, 6, rgb("#ff5f8f") if look.level < 19 else GOLD)
        if look.hair == "ponytail":
            paint_shape(ctx, lambda c: c.arc(30, -150, 4.5, 0, 2 * math.pi), rgb("#ff5f8f"), -155, -145, width=1.4)
    return draw


# ---------------------------------------------------------------------------------------------
# Things worn on the head, and things carried
# ---------------------------------------------------------------------------------------------


def _cap(ctx, look):
    colour = rgb("#e84a5f")
    paint_shape(ctx, lambda c: (c.new_path(), c.arc(0, -142, 40, math.pi, 2 * math.pi), c.close_path()), colour, -182, -142)
    paint_shape(ctx, lambda c: ellipse(c, 14, -142, 34, 6), shade(colour, 0.1), -148, -136)
    star_path(ctx, 0, -160, 7, 3)
    ctx.set_source_rgba(*WHITE)
    ctx.fill()


def _clip(ctx, look):
    star_path(ctx, -30, -142, 7, 3.2, turn=-math.pi / 2 + 0.2)
    ctx.set_source_rgba(*rgb("#ffd24a"))
    ctx.fill_preserve()
    ink(ctx, width=1.4, fill=rgb("#ffd24a"))


def _bow_head(ctx, look):
    if look.hair != "twintails":
        _bow(ctx, -30, -150, 9, rgb("#ff5f8f"))


def _flower(ctx, look):
    colour = rgb("#ff8fb8") if look.level < 19 else rgb("#ffffff")
    for i in range(5):
        a = i * 2 * math.pi / 5
        ctx.new_path()
        ctx.arc(-34 + 5.5 * math.cos(a), -140 + 5.5 * math.sin(a), 4.6, 0, 2 * math.pi)
        ctx.set_source_rgba(*colour)
        ctx.fill_preserve()
        ink(ctx, width=1.2, fill=colour)
    ctx.arc(-34, -140, 2.6, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb("#ffd24a"))
    ctx.fill()


def _beret(ctx, look):
    colour = rgb("#c8303c") if look.sex == 0 else rgb("#2b2b40")
    paint_shape(ctx, lambda c: ellipse(c, 8, -160, 38, 14), colour, -174, -146)
    paint_shape(ctx, lambda c: c.arc(12, -175, 3, 0, 2 * math.pi), colour, -178, -172, width=1.4)


def _headset(ctx, look):
    ctx.new_path()
    ctx.move_to(-44, -112)
    ctx.curve_to(-44, -130, -26, -108, -10, -96)
    ctx.set_source_rgba(*rgb("#3a3550"))
    ctx.set_line_width(2)
    ctx.stroke()
    paint_shape(ctx, lambda c: c.arc(-9, -96, 3.2, 0, 2 * math.pi), rgb("#3a3550"), -99, -93, width=1.2)
    paint_shape(ctx, lambda c: ellipse(c, -45, -112, 5, 7), rgb("#3a3550"), -119, -105, width=1.4)


def _shades(ctx, look, y=EYE_Y, small=1.0):
    frame = rgb("#1f1a2b")
    for s in (-1, 1):
        ctx.new_path()
        rounded_rect(ctx, s * EYE_X - 11 * small, y - 8 * small, 22 * small, 15 * small, 6 * small)
        g = cairo.LinearGradient(0, y - 8, 0, y + 7)
        g.add_color_stop_rgba(0, *rgb("#4a3f6a"))
        g.add_color_stop_rgba(1, *rgb("#1a1526"))
        ctx.set_source(g)
        ctx.fill_preserve()
        ink(ctx, frame, 1.8)
        ctx.new_path()
        ctx.move_to(s * EYE_X - 6 * small, y - 4 * small)
        ctx.line_to(s * EYE_X - 1 * small, y - 6 * small)
        ctx.set_source_rgba(*alpha(WHITE, 0.8))
        ctx.set_line_width(2)
        ctx.stroke()
    ctx.new_path()
    ctx.move_to(-EYE_X + 11 * small, y - 3 * small)
    ctx.line_to(EYE_X - 11 * small, y - 3 * small)
    ctx.set_source_rgba(*frame)
    ctx.set_line_width(2)
    ctx.stroke()


def _shades_up(ctx, look):
    _shades(ctx, look, y=-150, small=0.85)


def _laurel(ctx, look):
    green = rgb("#7cc46a")
    for s in (-1, 1):
        for i in range(6):
            a = math.pi * (1.08 + 0.09 * i) if s < 0 else math.pi * (1.92 - 0.09 * i)
            x, y = 47 * math.cos(a), -122 + 42 * math.sin(a)
            ctx.new_path()
            ellipse(ctx, x, y, 4, 7)
            ctx.set_source_rgba(*green)
            ctx.fill_preserve()
            ink(ctx, width=1.1, fill=green)
    star_path(ctx, 0, -170, 7, 3)
    ctx.set_source_rgba(*GOLD)
    ctx.fill_preserve()
    ink(ctx, width=1.2, fill=GOLD)


def _tiara(ctx, look):
    ctx.new_path()
    ctx.move_to(-26, -152)
    ctx.line_to(-18, -164)
    ctx.line_to(-9, -156)
    ctx.line_to(0, -172)
    ctx.line_to(9, -156)
    ctx.line_to(18, -164)
    ctx.line_to(26, -152)
    ctx.curve_to(10, -156, -10, -156, -26, -152)
    ctx.close_path()
    ctx.set_source(_gold_gradient(-172, -150))
    ctx.fill_preserve()
    ink(ctx, width=1.4, fill=GOLD)
    for x, y, c in ((0, -162, "#ff5f8f"), (-15, -157, "#8fe3ff"), (15, -157, "#8fe3ff")):
        ctx.arc(x, y, 2.2, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb(c))
        ctx.fill()


def _crown(ctx, look):
    big = 1.0 + 0.1 * (look.level - 28)
    w, h = 26 * big, 26 * big
    base = -158

    def shape(c):
        c.new_path()
        c.move_to(-w, base)
        c.line_to(-w - 2, base - h)
        c.line_to(-w * 0.5, base - h * 0.55)
        c.line_to(0, base - h * 1.25)
        c.line_to(w * 0.5, base - h * 0.55)
        c.line_to(w + 2, base - h)
        c.line_to(w, base)
        c.curve_to(w * 0.4, base + 4, -w * 0.4, base + 4, -w, base)
        c.close_path()
    ctx.new_path()
    shape(ctx)
    ctx.set_source(_gold_gradient(base - h * 1.25, base))
    ctx.fill_preserve()
    ink(ctx, width=1.8, fill=GOLD)
    for x, y in ((-w - 2, base - h), (0, base - h * 1.25), (w + 2, base - h)):
        ctx.new_path()
        ctx.arc(x, y, 3, 0, 2 * math.pi)
        ctx.set_source_rgba(*tint(GOLD, 0.5))
        ctx.fill_preserve()
        ink(ctx, width=1.2, fill=GOLD)
    for x, c in ((-w * 0.55, "#8fe3ff"), (0, "#e84a5f"), (w * 0.55, "#7cc46a")):
        ctx.new_path()
        ellipse(ctx, x, base - 8 * big, 3.2, 4)
        ctx.set_source_rgba(*rgb(c))
        ctx.fill_preserve()
        ink(ctx, width=1, fill=GOLD)


def _pin(ctx, look):
    ctx.new_path()
    ctx.move_to(20, -168)
    ctx.line_to(44, -150)
    ctx.set_source_rgba(*GOLD)
    ctx.set_line_width(2.4)
    ctx.stroke()
    for i in range(3):
        ctx.arc(44 + i * 1.5, -146 + i * 6, 2.2, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb("#ff8fb8"))
        ctx.fill()
    star_path(ctx, 20, -168, 6, 2.6)
    ctx.set_source_rgba(*GOLD)
    ctx.fill_preserve()
    ink(ctx, width=1.2, fill=GOLD)


def _gold_gradient(y0, y1):
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgba(0, *tint(GOLD, 0.45))
    g.add_color_stop_rgba(0.5, *GOLD)
    g.add_color_stop_rgba(1, *shade(GOLD, 0.2))
    return g


# What sits on the face goes on the head bone; what sits on the hair sways with it.
HEADWEAR = {"cap": (_cap, "hair"), "clip": (_clip, "hair"), "bow": (_bow_head, "hair"), "flower": (_flower, "hair"),
            "beret": (_beret, "hair"), "headset": (_headset, "head"), "shades": (_shades, "head"),
            "shades_up": (_shades_up, "hair"), "laurel": (_laurel, "hair"), "tiara": (_tiara, "hair"),
            "crown": (_crown, "hair"), "pin": (_pin, "hair")}


def draw_headwear(look, bone):
    def draw(ctx):
        for item in look.head:
            fn, on = HEADWEAR[item]
            if on == bone:
                fn(ctx, look)
    return draw


def headwear_bones(look):
    return sorted({HEADWEAR[item][1] for item in look.head}, key=["head", "hair"].index)


def draw_prop(look):
    """The carried thing, in figure space at the hand that holds it."""
    def draw(ctx):
        side = -1 if look.prop == "guitar" else 1
        hx, hy = hand_of(look, side)
        PROPS[look.prop](ctx, look, hx, hy)
    return draw


def _mic(ctx, look, x, y):
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(0.35)
    paint_shape(ctx, lambda c: rounded_rect(c, -3, -10, 6, 20, 2.5), rgb("#3a3550"), -10, 10, width=1.6)
    paint_shape(ctx, lambda c: c.arc(0, -15, 6.5, 0, 2 * math.pi), rgb("#d6d9e6"), -21, -9, width=1.8)
    ctx.set_source_rgba(*alpha(rgb("#8a8fa8"), 0.8))
    ctx.set_line_width(0.9)
    for d in (-3, 0, 3):
        ctx.move_to(-5, -15 + d)
        ctx.line_to(5, -15 + d)
    ctx.stroke()
    ctx.restore()
    _hand_over(ctx, look, x, y)


def _hand_over(ctx, look, x, y):
    ctx.new_path()
    ctx.arc(x, y, 6.2, 0, 2 * math.pi)
    soft_fill(ctx, skin(look), y - 6, y + 6)
    ink(ctx, width=LINE, fill=skin(look))


def _script(ctx, look, x, y):
    paint_shape(ctx, lambda c: rounded_rect(c, x - 12, y - 10, 20, 24, 2), WHITE, y - 10, y + 14, width=1.8)
    ctx.set_source_rgba(*rgb("#9fb5e0"))
    for i in range(4):
        ctx.rectangle(x - 9, y - 6 + i * 5, 14, 1.6)
    ctx.fill()
    _hand_over(ctx, look, x, y)


def _clapper(ctx, look, x, y):
    paint_shape(ctx, lambda c: rounded_rect(c, x - 14, y - 6, 26, 18, 2), rgb("#2f2f45"), y - 6, y + 12, width=1.8)
    ctx.save()
    ctx.translate(x - 14, y - 8)
    ctx.rotate(-0.25)
    paint_shape(ctx, lambda c: rounded_rect(c, 0, -6, 26, 6, 1.5), WHITE, -6, 0, width=1.6)
    ctx.set_source_rgba(*rgb("#2f2f45"))
    for i in range(3):
        ctx.move_to(3 + i * 8, -6)
        ctx.line_to(7 + i * 8, -6)
        ctx.line_to(4 + i * 8, 0)
        ctx.line_to(0 + i * 8, 0)
        ctx.close_path()
    ctx.fill()
    ctx.restore()
    ctx.set_source_rgba(*alpha(WHITE, 0.8))
    ctx.rectangle(x - 11, y + 2, 20, 1.4)
    ctx.fill()
    _hand_over(ctx, look, x, y + 4)


def _lightstick(ctx, look, x, y):
    colour = accent(look) if accent(look) != WHITE else rgb("#4fd6c0")
    radial_glow(ctx, x, y - 22, 16, alpha(tint(colour, 0.3), 0.7))
    paint_shape(ctx, lambda c: rounded_rect(c, x - 2.5, y - 16, 5, 20, 2), rgb("#3a3550"), y - 16, y + 4, width=1.4)
    star_path(ctx, x, y - 22, 10, 4.5)
    ctx.set_source_rgba(*tint(colour, 0.35))
    ctx.fill_preserve()
    ink(ctx, width=1.6, fill=colour)
    _hand_over(ctx, look, x, y)


def _guitar(ctx, look, x, y):
    body = rgb("#e84a3a") if look.level != 18 else rgb("#3a8fe0")
    if look.sex == 1:
        body = rgb("#8a5cff") if look.level == 17 else rgb("#ff9fc7")
    ctx.save()
    ctx.translate(10, -40)
    ctx.rotate(-0.9)
    paint_shape(ctx, lambda c: rounded_rect(c, -3.5, -50, 7, 44, 2), rgb("#6a4a3a"), -50, -6, width=1.6)
    paint_shape(ctx, lambda c: rounded_rect(c, -5.5, -60, 11, 12, 3), rgb("#3a2f2a"), -60, -48, width=1.4)
    ctx.scale(1.3, 1.3)

    def shape(c):
        c.new_path()
        smooth_closed(c, [(0, -14), (11, -10), (9, 0), (15, 10), (0, 19), (-15, 10), (-9, 0), (-11, -10)], 0.9)
    paint_shape(ctx, shape, body, -14, 19)
    ctx.new_path()
    ctx.arc(0, 1, 4, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb("#2a1f22"))
    ctx.fill()
    ctx.set_source_rgba(*alpha(WHITE, 0.7))
    ctx.set_line_width(0.8)
    for d in (-1.5, 1.5):
        ctx.move_to(d, -44)
        ctx.line_to(d, 12)
    ctx.stroke()
    ctx.restore()
    _hand_over(ctx, look, x, y)
    rx, ry = hand_of(look, 1)
    _hand_over(ctx, look, rx, ry)


def _trophy(ctx, look, x, y):
    ty = y - 12
    if look.level >= 29:
        radial_glow(ctx, x, ty - 8, 26, alpha(tint(GOLD, 0.3), 0.6))

    def cup(c):
        c.new_path()
        c.move_to(x - 11, ty - 18)
        c.line_to(x + 11, ty - 18)
        c.curve_to(x + 11, ty - 4, x + 6, ty + 2, x, ty + 2)
        c.curve_to(x - 6, ty + 2, x - 11, ty - 4, x - 11, ty - 18)
        c.close_path()
    for s in (-1, 1):
        ctx.new_path()
        ctx.arc(x + s * 11, ty - 12, 5, 0, 2 * math.pi)
        ctx.set_source_rgba(*GOLD)
        ctx.set_line_width(2.6)
        ctx.stroke()
    ctx.new_path()
    cup(ctx)
    ctx.set_source(_gold_gradient(ty - 18, ty + 2))
    ctx.fill_preserve()
    ink(ctx, width=1.8, fill=GOLD)
    paint_shape(ctx, lambda c: rounded_rect(c, x - 3, ty + 1, 6, 7, 1), GOLD, ty, ty + 8, width=1.4)
    paint_shape(ctx, lambda c: rounded_rect(c, x - 9, ty + 7, 18, 5, 1.5), shade(GOLD, 0.25), ty + 7, ty + 12, width=1.4)
    star_path(ctx, x, ty - 10, 4.5, 2)
    ctx.set_source_rgba(*tint(GOLD, 0.7))
    ctx.fill()
    _hand_over(ctx, look, x, y)


def _rose(ctx, look, x, y):
    ctx.new_path()
    ctx.move_to(x, y + 10)
    ctx.line_to(x - 4, y - 16)
    ctx.set_source_rgba(*rgb("#4f9a5b"))
    ctx.set_line_width(2.2)
    ctx.stroke()
    red = rgb("#e8304a")
    for r, a in ((7, 0), (5, 0.8), (3, 1.6)):
        ctx.new_path()
        ctx.arc(x - 4, y - 20, r, a, a + 1.7 * math.pi)
        ctx.set_source_rgba(*tint(red, 0.05 * r))
        ctx.fill_preserve()
        ink(ctx, width=1.2, fill=red)
    _hand_over(ctx, look, x, y)


def _fan(ctx, look, x, y):
    colour = accent(look)
    ctx.new_path()
    ctx.move_to(x, y)
    ctx.arc(x, y, 24, -math.pi * 0.95, -math.pi * 0.35)
    ctx.close_path()
    ctx.set_source(vgrad_hair(tint(colour, 0.4), y - 24, y))
    ctx.fill_preserve()
    ink(ctx, width=1.6, fill=colour)
    ctx.set_source_rgba(*alpha(shade(colour, 0.4), 0.8))
    ctx.set_line_width(0.9)
    for i in range(7):
        a = -math.pi * (0.95 - i * 0.1)
        ctx.move_to(x, y)
        ctx.line_to(x + 24 * math.cos(a), y + 24 * math.sin(a))
    ctx.stroke()
    _hand_over(ctx, look, x, y)


def _sceptre(ctx, look, x, y):
    paint_shape(ctx, lambda c: rounded_rect(c, x - 2, y - 34, 4, 50, 2), GOLD, y - 34, y + 16, width=1.6)
    radial_glow(ctx, x, y - 40, 16, alpha(rgb("#bfe8ff"), 0.8))
    paint_shape(ctx, lambda c: c.arc(x, y - 40, 7, 0, 2 * math.pi), rgb("#8fd8ff"), y - 47, y - 33, width=1.6)
    sparkle(ctx, x - 2, y - 42, 3, WHITE)
    _hand_over(ctx, look, x, y)


PROPS = {"mic": _mic, "script": _script, "clapper": _clapper, "lightstick": _lightstick, "guitar": _guitar,
         "trophy": _trophy, "rose": _rose, "fan": _fan, "sceptre": _sceptre}


# ---------------------------------------------------------------------------------------------
# Behind and under the figure
# ---------------------------------------------------------------------------------------------


def draw_cape(look):
    def draw(ctx):
        colour = C(look.cape)
        ctx.new_path()
        ctx.move_to(-22, NECK_Y + 2)
        ctx.curve_to(-34, -50, -42, -20, -44, -4)
        for i in range(4):
            x0 = -44 + 22 * i
            ctx.curve_to(x0 + 6, 1, x0 + 16, 1, x0 + 22, -4)
        ctx.curve_to(42, -20, 34, -50, 22, NECK_Y + 2)
        ctx.close_path()
        soft_fill(ctx, colour, NECK_Y, 0, 0.2, 0.25)
        ink(ctx, width=LINE, fill=colour)
        paint_shape(ctx, lambda c: rounded_rect(c, -24, NECK_Y - 1, 48, 7, 3.5), GOLD, NECK_Y - 1, NECK_Y + 6, width=1.6)
    return draw


def draw_halo(look):
    """Stage lights: beams fanning out behind the star and a ring of light bulbs."""
    def draw(ctx):
        cx, cy = HALO
        strength = look.halo
        warm = mix(rgb("#fff1b0"), rgb("#ffd84a"), strength)
        radial_glow(ctx, cx, cy, 86, alpha(warm, 0.55 * strength + 0.2))
        beams = 12
        for i in range(beams):
            a = i * 2 * math.pi / beams + math.pi / beams
            ctx.new_path()
            ctx.move_to(cx, cy)
            ctx.arc(cx, cy, 92, a - 0.09, a + 0.09)
            ctx.close_path()
            g = cairo.RadialGradient(cx, cy, 20, cx, cy, 92)
            g.add_color_stop_rgba(0, *alpha(warm, 0.55 * strength))
            g.add_color_stop_rgba(1, *alpha(warm, 0))
            ctx.set_source(g)
            ctx.fill()
        ctx.new_path()
        ctx.arc(cx, cy, 70, 0, 2 * math.pi)
        ctx.set_source_rgba(*alpha(tint(warm, 0.3), 0.7))
        ctx.set_line_width(3)
        ctx.stroke()
        for i in range(16):
            a = i * 2 * math.pi / 16
            bx, by = cx + 70 * math.cos(a), cy + 70 * math.sin(a)
            radial_glow(ctx, bx, by, 7, alpha(WHITE, 0.9))
            ctx.new_path()
            ctx.arc(bx, by, 2.4, 0, 2 * math.pi)
            ctx.set_source_rgba(*tint(warm, 0.6))
            ctx.fill()
    return draw


def draw_shadow(look):
    def draw(ctx):
        ctx.new_path()
        ellipse(ctx, 0, -1, 34, 7)
        ctx.set_source_rgba(*alpha(rgb("#2a1f3a"), 0.22))
        ctx.fill()
    return draw


def draw_sparkles(look):
    """Twinkles around a famous star; they blink with their own slot."""
    def draw(ctx):
        spots = [(-56, -150, 7), (58, -128, 6), (-60, -80, 5), (62, -60, 7), (-48, -30, 5), (54, -170, 5)]
        for x, y, r in spots[:look.sparkles]:
            sparkle(ctx, x, y, r + 1.5, alpha(rgb("#ffe27a"), 0.95))
            sparkle(ctx, x, y, r * 0.45, WHITE)
    return draw
