"""What a star wears on its head and carries, and what shines behind and under it.
Figure space as in figure.py: canvas units, feet at (0, 0), y down."""

import math

import cairo

from canvas import (alpha, ellipse, fill_ink, ink, mix, paint_shape, radial_glow, rgb, rounded_rect, shade,
                    smooth_closed, soft_fill, sparkle, star_path, tint)
from figure import GOLD, HALO, LINE, NECK_Y, WHITE, C, _bow, accent, hand_of, skin
from head import EYE_X, EYE_Y, vgrad_hair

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
    fill_ink(ctx, rgb("#ffd24a"), 1.4)


def _bow_head(ctx, look):
    if look.hair != "twintails":
        _bow(ctx, -30, -150, 9, rgb("#ff5f8f"))


def _flower(ctx, look):
    colour = rgb("#ff8fb8") if look.level < 19 else rgb("#ffffff")
    for i in range(5):
        a = i * 2 * math.pi / 5
        ctx.new_path()
        ctx.arc(-34 + 5.5 * math.cos(a), -140 + 5.5 * math.sin(a), 4.6, 0, 2 * math.pi)
        fill_ink(ctx, colour, 1.2)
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
            fill_ink(ctx, green, 1.1)
    star_path(ctx, 0, -170, 7, 3)
    fill_ink(ctx, GOLD, 1.2)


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
    if look.level == 30:  # the supreme star's crown carries a star
        star_path(ctx, 0, base - h * 1.25 - 8, 8, 3.6)
        ctx.set_source(_gold_gradient(base - h * 1.25 - 16, base - h * 1.25))
        ctx.fill_preserve()
        ink(ctx, width=1.4, fill=GOLD)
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
    fill_ink(ctx, GOLD, 1.2)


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
    """Stage lights behind the star: a warm glow, beams fanning out and a ring of bulbs. The
    glow takes a little of the cape's colour; the top level's bulbs shine in every colour."""
    def draw(ctx):
        cx, cy = HALO
        strength = look.halo
        warm = mix(rgb("#ffe9a0"), rgb("#ffc83a"), strength)
        if look.cape:
            warm = mix(warm, C(look.cape), 0.18)
        radial_glow(ctx, cx, cy, 90, alpha(warm, 0.55 + 0.35 * strength))
        beams = 12
        for i in range(beams):
            a = i * 2 * math.pi / beams + math.pi / beams
            ctx.new_path()
            ctx.move_to(cx, cy)
            ctx.arc(cx, cy, 96, a - 0.1, a + 0.1)
            ctx.close_path()
            g = cairo.RadialGradient(cx, cy, 24, cx, cy, 96)
            g.add_color_stop_rgba(0, *alpha(tint(warm, 0.4), 0.45 + 0.4 * strength))
            g.add_color_stop_rgba(1, *alpha(warm, 0))
            ctx.set_source(g)
            ctx.fill()
        ctx.new_path()
        ring = 64 + 10 * strength  # the ring widens with the level
        ctx.arc(cx, cy, ring, 0, 2 * math.pi)
        ctx.set_source_rgba(*alpha(shade(GOLD, 0.15), 0.85))
        ctx.set_line_width(3.2)
        ctx.stroke()
        rainbow = [rgb(c) for c in ("#ff5f8f", "#ffcb3d", "#4fd08a", "#4fa8ff", "#b48cff")]
        bulbs = 16
        for i in range(bulbs):
            a = i * 2 * math.pi / bulbs
            bx, by = cx + ring * math.cos(a), cy + ring * math.sin(a)
            colour = rainbow[i % len(rainbow)] if look.level == 30 else tint(warm, 0.5)
            radial_glow(ctx, bx, by, 8, alpha(tint(colour, 0.4), 0.95))
            ctx.new_path()
            ctx.arc(bx, by, 3.2, 0, 2 * math.pi)
            ctx.set_source_rgba(*tint(colour, 0.3))
            ctx.fill_preserve()
            ink(ctx, width=1, fill=GOLD)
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
