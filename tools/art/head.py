"""A star's head: the face with its eyes and mouth, and the hair behind and in front of it.
Figure space as in figure.py: canvas units, feet at (0, 0), y down."""

import math

import cairo

from canvas import alpha, ellipse, ink, outline_of, paint_shape, rgb, rounded_rect, shade, smooth_closed, tint
from cast import EYES, HAIR
from figure import GOLD, HEAD, LINE, WHITE, _bow, skin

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


def _line_mouth(ctx, build, width):
    ctx.new_path()
    build(ctx)
    ctx.set_source_rgba(*INK_MOUTH)
    ctx.set_line_width(width)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()


def _open_mouth(ctx, build, inside):
    """A mouth open in a smile: dark red, with the tongue or the teeth drawn inside it."""
    ctx.new_path()
    build(ctx)
    ctx.set_source_rgba(*rgb("#b8404e"))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip_preserve()
    ctx.new_path()
    inside(ctx)
    ctx.restore()
    ink(ctx, INK_MOUTH, 1.6)


def _mouth_smile(ctx, x, y):
    def build(c):
        c.move_to(x - 5, y - 1)
        c.curve_to(x - 2, y + 3, x + 2, y + 3, x + 5, y - 1)
    _line_mouth(ctx, build, 1.9)


def _mouth_cat(ctx, x, y):
    def build(c):
        c.move_to(x - 6, y - 1.5)
        c.curve_to(x - 4.5, y + 2.5, x - 1, y + 2.5, x, y)
        c.curve_to(x + 1, y + 2.5, x + 4.5, y + 2.5, x + 6, y - 1.5)
    _line_mouth(ctx, build, 1.7)


def _mouth_open(ctx, x, y):
    def build(c):
        c.move_to(x - 5.5, y - 2)
        c.curve_to(x - 4, y + 6, x + 4, y + 6, x + 5.5, y - 2)
        c.close_path()

    def tongue(c):
        ellipse(c, x, y + 4.5, 3.5, 2.2)
        c.set_source_rgba(*rgb("#ff8f9a"))
        c.fill()
    _open_mouth(ctx, build, tongue)


def _mouth_grin(ctx, x, y):
    def build(c):
        c.move_to(x - 6.5, y - 2)
        c.line_to(x + 6.5, y - 2)
        c.curve_to(x + 5, y + 6, x - 5, y + 6, x - 6.5, y - 2)
        c.close_path()

    def teeth(c):
        c.rectangle(x - 7, y - 3, 14, 3.2)
        c.set_source_rgba(*WHITE)
        c.fill()
    _open_mouth(ctx, build, teeth)


INK_MOUTH = rgb("#6a2f3a")
MOUTHS = {"smile": _mouth_smile, "open": _mouth_open, "cat": _mouth_cat, "grin": _mouth_grin}

EYE_X = 17.0
EYE_Y = HEAD[1] + 3


# Eye shapes: (half width, half height). Bright round eyes for most, cooler narrower ones for
# some of the famous men, softer ones for the women who smile with their mouth closed.
EYE_SHAPES = {"round": (7.6, 9.6), "cool": (8.2, 7.4), "gentle": (7.8, 8.8)}


def eye_shape(look):
    if look.sex == 0 and look.tier >= 2 and (look.mouth == "smile" or look.level % 2 == 0):
        return "cool"
    if look.sex == 1 and look.mouth == "smile" and look.level > 1:
        return "gentle"
    return "round"


def draw_eyes_open(look):
    def draw(ctx):
        iris = EYES[look.eyes]
        rx, ry = EYE_SHAPES[eye_shape(look)]
        for s in (-1, 1):
            x, y = HEAD[0] + s * EYE_X, EYE_Y
            ctx.new_path()
            ellipse(ctx, x, y, rx, ry)
            g = cairo.LinearGradient(0, y - ry, 0, y + ry)
            g.add_color_stop_rgba(0, *shade(iris, 0.7))
            g.add_color_stop_rgba(0.55, *iris)
            g.add_color_stop_rgba(1, *tint(iris, 0.45))
            ctx.set_source(g)
            ctx.fill_preserve()
            ink(ctx, rgb("#2a1f33"), 1.4)
            ctx.new_path()
            ellipse(ctx, x, y + 0.5, rx * 0.47, ry * 0.5)
            ctx.set_source_rgba(*alpha(rgb("#1f1526"), 0.8))
            ctx.fill()
            ctx.arc(x - s * 0.5 - rx * 0.34, y - ry * 0.38, min(rx, ry) * 0.38, 0, 2 * math.pi)
            ctx.set_source_rgba(*WHITE)
            ctx.fill()
            ctx.arc(x + rx * 0.34, y + ry * 0.42, 1.3, 0, 2 * math.pi)
            ctx.fill()
            _lid(ctx, look, x, y, s, rx, ry)
    return draw


def _lid(ctx, look, x, y, s, rx, ry):
    r = max(rx, ry) + 1.6
    ctx.new_path()
    ctx.save()
    ctx.translate(x, y + 1)
    ctx.scale(1, (ry + 1.6) / r)
    ctx.arc(0, 0, r, math.pi * 1.12, math.pi * 1.88)
    ctx.restore()
    ctx.set_source_rgba(*rgb("#2a1f33"))
    ctx.set_line_width(2.6 if look.sex == 1 else 2.0)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    if look.sex == 1:
        ctx.new_path()
        ox = x + s * r * math.cos(math.pi * 0.12)
        oy = y + 1 - (ry + 1.6) * math.sin(math.pi * 0.12)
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
