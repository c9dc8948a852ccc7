"""The pieces of the UI kit: panels, buttons, bars, frames and effects, each a sprite drawn at
one pixel a canvas unit of the 720 x 1280 reference screen."""

import math

import cairo

from canvas import (alpha, ellipse, fill_ink, ink, paint_shape, radial_glow, record, rgb, rounded_rect, shade,
                    soft_fill, sparkle, star_path, tint)

WHITE = rgb("#ffffff")
GOLD = rgb("#f7c948")
RED = rgb("#f0454f")
CREAM = rgb("#fff8ec")
PURPLE = rgb("#7b5cd6")
PINK = rgb("#ff7fae")
INK = rgb("#3a2a48")
GREY = rgb("#b9b6c4")

BUTTONS = {"yellow": rgb("#ffcb3d"), "green": rgb("#4fd08a"), "red": rgb("#ff5d6c"), "blue": rgb("#4fa8ff")}


def sprite(name, size, draw, border=None):
    w, h = size
    return record(name, draw, box=(0, 0, w, h), border=border)


# ---------------------------------------------------------------------------------------------
# Panels
# ---------------------------------------------------------------------------------------------


def panel(name, size, radius, fill, line, border, band=None, shadow=True, gloss=True, line_width=3.0):
    w, h = size

    def draw(ctx):
        if shadow:
            ctx.new_path()
            rounded_rect(ctx, 3, 6, w - 6, h - 7, radius)
            ctx.set_source_rgba(*alpha(INK, 0.18))
            ctx.fill()
        ctx.new_path()
        rounded_rect(ctx, 2, 2, w - 4, h - 8 if shadow else h - 4, radius)
        soft_fill(ctx, fill, 0, h, 0.1, 0.06)
        ink(ctx, line, line_width)
        if band:
            ctx.new_path()
            rounded_rect(ctx, 8, 8, w - 16, h - 20 if shadow else h - 16, radius - 6)
            ctx.set_source_rgba(*band)
            ctx.set_line_width(2)
            ctx.stroke()
        if gloss:
            ctx.new_path()
            rounded_rect(ctx, radius * 0.6, 5, w - radius * 1.2, 4, 2)
            ctx.set_source_rgba(*alpha(WHITE, 0.55))
            ctx.fill()
    return sprite(name, size, draw, border)


def title_ribbon(name, size, colour):
    w, h = size

    def draw(ctx):
        for s in (0, 1):  # tails
            x = 2 if s == 0 else w - 38
            ctx.new_path()
            ctx.move_to(x, 14)
            ctx.line_to(x + 36, 14)
            ctx.line_to(x + 36, h - 6)
            ctx.line_to(x, h - 6)
            ctx.line_to(x + (10 if s == 0 else 26), (h + 8) / 2)
            ctx.close_path()
            ctx.set_source_rgba(*shade(colour, 0.25))
            ctx.fill_preserve()
            ink(ctx, width=2.6, fill=colour)
        ctx.new_path()
        rounded_rect(ctx, 22, 4, w - 44, h - 16, 10)
        soft_fill(ctx, colour, 4, h - 12, 0.2, 0.1)
        ink(ctx, width=3, fill=colour)
        ctx.new_path()
        rounded_rect(ctx, 30, 9, w - 60, 5, 2.5)
        ctx.set_source_rgba(*alpha(WHITE, 0.5))
        ctx.fill()
    return sprite(name, size, draw, border=(60, 0, 60, 0))


# ---------------------------------------------------------------------------------------------
# Buttons
# ---------------------------------------------------------------------------------------------


def pill_button(name, size, colour, pressed=False, radius=None):
    """A candy button standing on a darker lip; pressed, it sinks onto the lip."""
    w, h = size
    face_h = h - 10
    r = radius if radius is not None else face_h / 2
    top = 6 if pressed else 2

    def draw(ctx):
        ctx.new_path()
        rounded_rect(ctx, 2, 8, w - 4, face_h, r)
        ctx.set_source_rgba(*shade(colour, 0.42))
        ctx.fill_preserve()
        ink(ctx, width=3, fill=colour)
        ctx.new_path()
        rounded_rect(ctx, 2, top, w - 4, face_h, r)
        soft_fill(ctx, shade(colour, 0.12) if pressed else colour, top, top + face_h, 0.22, 0.05)
        ink(ctx, width=3, fill=colour)
        ctx.new_path()
        rounded_rect(ctx, r * 0.7, top + 5, w - r * 1.4, face_h * 0.22, face_h * 0.11)
        ctx.set_source_rgba(*alpha(WHITE, 0.25 if pressed else 0.45))
        ctx.fill()
    # The lip makes the bottom border deeper; the top one stops a row short of it, at the face's
    # widest row, so the button keeps a middle to stretch when its face is round at both ends.
    return sprite(name, size, draw, border=(r + 4, r + 8, r + 4, min(r + 4, h - r - 9)))


def round_button(name, size, colour, pressed=False, symbol=None):
    w, h = size
    r = w / 2 - 3

    def draw(ctx):
        cy = h / 2 + (2 if pressed else -1)
        ctx.new_path()
        ctx.arc(w / 2, h / 2 + 2, r, 0, 2 * math.pi)
        ctx.set_source_rgba(*shade(colour, 0.42))
        ctx.fill()
        ctx.new_path()
        ctx.arc(w / 2, cy, r - 1, 0, 2 * math.pi)
        soft_fill(ctx, shade(colour, 0.1) if pressed else colour, cy - r, cy + r, 0.25, 0.05)
        ink(ctx, width=3, fill=colour)
        ctx.new_path()
        ellipse(ctx, w / 2, cy - r * 0.5, r * 0.55, r * 0.22)
        ctx.set_source_rgba(*alpha(WHITE, 0.4))
        ctx.fill()
        if symbol:
            symbol(ctx, w / 2, cy, r)
    return sprite(name, size, draw)


def _cross(ctx, cx, cy, r):
    k = r * 0.38
    for w, c in ((9, shade(RED, 0.5)), (6, WHITE)):
        ctx.new_path()
        ctx.move_to(cx - k, cy - k)
        ctx.line_to(cx + k, cy + k)
        ctx.move_to(cx + k, cy - k)
        ctx.line_to(cx - k, cy + k)
        ctx.set_line_width(w)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_source_rgba(*c)
        ctx.stroke()


def _trash(ctx, cx, cy, r):
    k = r * 0.5
    paint_shape(ctx, lambda c: rounded_rect(c, cx - k * 0.75, cy - k * 0.5, k * 1.5, k * 1.5, 3), WHITE, cy - k, cy + k,
                width=2, line=shade(RED, 0.45))
    paint_shape(ctx, lambda c: rounded_rect(c, cx - k, cy - k * 0.85, k * 2, k * 0.32, 2), WHITE, cy - k, cy,
                width=2, line=shade(RED, 0.45))
    ctx.set_source_rgba(*shade(RED, 0.2))
    ctx.set_line_width(1.6)
    for d in (-0.3, 0, 0.3):
        ctx.move_to(cx + d * k, cy - k * 0.25)
        ctx.line_to(cx + d * k, cy + k * 0.8)
    ctx.stroke()


# Bars, frames and effects
# ---------------------------------------------------------------------------------------------


def bar(name, colour=None, w=200, h=24):
    def draw(ctx):
        ctx.new_path()
        rounded_rect(ctx, 1.5, 1.5, w - 3, h - 3, (h - 3) / 2)
        if colour is None:
            ctx.set_source_rgba(*rgb("#4a3f66"))
            ctx.fill_preserve()
            ink(ctx, rgb("#2f2745"), 2.5)
            ctx.new_path()
            rounded_rect(ctx, 4, h * 0.55, w - 8, h * 0.3, h * 0.15)
            ctx.set_source_rgba(*alpha(WHITE, 0.08))
            ctx.fill()
        else:
            soft_fill(ctx, colour, 0, h, 0.3, 0.1)
            ink(ctx, shade(colour, 0.35), 2)
            ctx.new_path()
            rounded_rect(ctx, h * 0.35, 4, w - h * 0.7, h * 0.22, h * 0.11)
            ctx.set_source_rgba(*alpha(WHITE, 0.55))
            ctx.fill()
    # One row between the round ends' borders, at their widest, stretches.
    return sprite(name, (w, h), draw, border=(h // 2, h // 2 - 1, h // 2, h // 2))


def select_frame(name, w=96, h=96):
    def draw(ctx):
        ctx.new_path()
        rounded_rect(ctx, 3, 3, w - 6, h - 6, 18)
        ctx.set_source_rgba(*alpha(GOLD, 0.35))
        ctx.set_line_width(6)
        ctx.stroke_preserve()
        ctx.set_source_rgba(*rgb("#ffb020"))
        ctx.set_line_width(3.5)
        ctx.stroke()
        for x, y in ((12, 12), (w - 12, h - 12)):
            sparkle(ctx, x, y, 7, WHITE)
    return sprite(name, (w, h), draw, border=(28, 28, 28, 28))


def flag(name, colour, w=72, h=40):
    def draw(ctx):
        ctx.new_path()
        ctx.move_to(2, 4)
        ctx.line_to(w - 2, 4)
        ctx.line_to(w - 12, h / 2)
        ctx.line_to(w - 2, h - 4)
        ctx.line_to(2, h - 4)
        ctx.close_path()
        soft_fill(ctx, colour, 0, h, 0.25, 0.05)
        ink(ctx, width=2.5, fill=colour)
        star_path(ctx, 14, h / 2, 6, 2.6)
        ctx.set_source_rgba(*WHITE)
        ctx.fill()
    return sprite(name, (w, h), draw, border=(26, 0, 16, 0))


def glow(name, size=128, colour=WHITE):
    def draw(ctx):
        radial_glow(ctx, size / 2, size / 2, size / 2, colour)
    return sprite(name, (size, size), draw)


def light_rays(name, size=256, colour=rgb("#fff2b0")):
    def draw(ctx):
        c = size / 2
        rays = 16
        for i in range(rays):
            a = i * 2 * math.pi / rays
            ctx.new_path()
            ctx.move_to(c, c)
            ctx.arc(c, c, c, a - 0.1, a + 0.1)
            ctx.close_path()
            g = cairo.RadialGradient(c, c, 10, c, c, c)
            g.add_color_stop_rgba(0, *alpha(colour, 0.9))
            g.add_color_stop_rgba(1, *alpha(colour, 0))
            ctx.set_source(g)
            ctx.fill()
        radial_glow(ctx, c, c, c * 0.55, alpha(WHITE, 0.8))
    return sprite(name, (size, size), draw)


def sparkle_sprite(name, size=48):
    def draw(ctx):
        radial_glow(ctx, size / 2, size / 2, size * 0.3, alpha(rgb("#fff2b0"), 0.8))
        sparkle(ctx, size / 2, size / 2, size * 0.46, rgb("#ffe27a"))
        sparkle(ctx, size / 2, size / 2, size * 0.22, WHITE)
    return sprite(name, (size, size), draw)


def guide_hand(name):
    """A pointing hand; its fingertip is at (26, 6) of the 96 x 112 picture."""
    skin = rgb("#ffe3cf")

    def draw(ctx):
        ctx.save()
        ctx.translate(48, 60)
        ctx.rotate(-0.35)

        def hand(c):
            c.new_path()
            c.move_to(-10, -50)
            c.curve_to(-10, -58, 2, -58, 2, -50)
            c.line_to(2, -14)
            c.curve_to(8, -20, 16, -16, 16, -10)
            c.curve_to(22, -14, 30, -10, 28, -2)
            c.curve_to(34, -4, 38, 2, 36, 10)
            c.curve_to(36, 30, 26, 44, 6, 44)
            c.curve_to(-14, 44, -24, 30, -26, 14)
            c.curve_to(-28, 2, -22, -6, -10, -2)
            c.close_path()
        paint_shape(ctx, hand, skin, -58, 44, width=3.2)
        paint_shape(ctx, lambda c: rounded_rect(c, -18, 40, 44, 14, 6), rgb("#5fb6ff"), 40, 54, width=3)
        ctx.restore()
    return sprite(name, (96, 112), draw)


def guide_ring(name, size=96):
    def draw(ctx):
        for r, a, w in ((40, 0.35, 8), (30, 0.9, 4)):
            ctx.new_path()
            ctx.arc(size / 2, size / 2, r, 0, 2 * math.pi)
            ctx.set_source_rgba(*alpha(WHITE, a))
            ctx.set_line_width(w)
            ctx.stroke()
    return sprite(name, (size, size), draw)


def red_dot(name):
    def draw(ctx):
        paint_shape(ctx, lambda c: c.arc(12, 12, 9, 0, 2 * math.pi), RED, 3, 21, width=2.5, line=WHITE)
    return sprite(name, (24, 24), draw)


def level_badge(name, w=80, h=40):
    def draw(ctx):
        ctx.new_path()
        rounded_rect(ctx, 2, 2, w - 4, h - 4, (h - 4) / 2)
        soft_fill(ctx, PURPLE, 0, h, 0.25, 0.1)
        ink(ctx, WHITE, 2.5)
        star_path(ctx, 16, h / 2, 9, 4)
        fill_ink(ctx, GOLD, 1.5)
    return sprite(name, (w, h), draw, border=(30, 0, 18, 0))


def divider(name, w=96, h=8):
    def draw(ctx):
        ctx.new_path()
        rounded_rect(ctx, 0, 2, w, 4, 2)
        g = cairo.LinearGradient(0, 0, w, 0)
        g.add_color_stop_rgba(0, *alpha(PURPLE, 0))
        g.add_color_stop_rgba(0.2, *alpha(PURPLE, 0.5))
        g.add_color_stop_rgba(0.8, *alpha(PURPLE, 0.5))
        g.add_color_stop_rgba(1, *alpha(PURPLE, 0))
        ctx.set_source(g)
        ctx.fill()
    return sprite(name, (w, h), draw, border=(24, 0, 24, 0))


def avatar_frame(name, size=112):
    def draw(ctx):
        c = size / 2
        ctx.new_path()
        ctx.arc(c, c, c - 6, 0, 2 * math.pi)
        ctx.set_source_rgba(*shade(GOLD, 0.35))
        ctx.set_line_width(9)
        ctx.stroke()
        ctx.new_path()
        ctx.arc(c, c, c - 6, 0, 2 * math.pi)
        ctx.set_source(cairo.LinearGradient(0, 0, 0, size))
        g = cairo.LinearGradient(0, 0, 0, size)
        g.add_color_stop_rgba(0, *tint(GOLD, 0.5))
        g.add_color_stop_rgba(1, *shade(GOLD, 0.15))
        ctx.set_source(g)
        ctx.set_line_width(5.5)
        ctx.stroke()
        star_path(ctx, c, size - 8, 9, 4)
        fill_ink(ctx, GOLD, 1.6)
    return sprite(name, (size, size), draw)


def white_square(name):
    return sprite(name, (16, 16), lambda ctx: (ctx.rectangle(0, 0, 16, 16), ctx.set_source_rgba(*WHITE), ctx.fill()),
                  border=(4, 4, 4, 4))


# ---------------------------------------------------------------------------------------------
