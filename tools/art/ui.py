"""The UI kit: panels, buttons, icons, bars, medals, tags and effects, one atlas per screen area.

UI sprites are drawn at one pixel a canvas unit of the 720 x 1280 reference screen, so a
picture's native size is its size on that screen. Sliced sprites carry their borders.
"""

import math

import cairo

from canvas import (Atlas, alpha, ellipse, ink, mix, outline_of, paint_shape, radial_glow, record, rgb,
                    rounded_rect, shade, smooth_closed, soft_fill, sparkle, star_path, text_path, tint)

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
    return sprite(name, size, draw, border=(r + 4, r + 8, r + 4, r + 4))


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


# ---------------------------------------------------------------------------------------------
# Icons (drawn inside a square of side s)
# ---------------------------------------------------------------------------------------------


def coin(ctx, cx, cy, r, colour=GOLD, mark=True):
    ctx.new_path()
    ctx.arc(cx, cy + r * 0.12, r, 0, 2 * math.pi)
    ctx.set_source_rgba(*shade(colour, 0.4))
    ctx.fill()
    ctx.new_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    soft_fill(ctx, colour, cy - r, cy + r, 0.35, 0.1)
    ink(ctx, width=max(1.6, r * 0.1), fill=colour)
    ctx.new_path()
    ctx.arc(cx, cy, r * 0.72, 0, 2 * math.pi)
    ctx.set_source_rgba(*alpha(shade(colour, 0.3), 0.8))
    ctx.set_line_width(max(1, r * 0.08))
    ctx.stroke()
    if mark:
        star_path(ctx, cx, cy + r * 0.04, r * 0.5, r * 0.22)
        ctx.set_source_rgba(*tint(colour, 0.55))
        ctx.fill_preserve()
        ctx.set_source_rgba(*alpha(shade(colour, 0.35), 0.9))
        ctx.set_line_width(max(1, r * 0.06))
        ctx.stroke()
    ctx.new_path()
    ellipse(ctx, cx - r * 0.35, cy - r * 0.45, r * 0.22, r * 0.12)
    ctx.set_source_rgba(*alpha(WHITE, 0.7))
    ctx.fill()


def red_packet(ctx, x, y, w, h, opened=False):
    """A red envelope: a flap, a gold seal; opened, a bill and coins peek out."""
    red = rgb("#e8323f")
    if opened:
        paint_shape(ctx, lambda c: rounded_rect(c, x + w * 0.14, y - h * 0.18, w * 0.72, h * 0.6, 6), rgb("#fff1c9"),
                    y - h * 0.18, y + h * 0.4, width=max(2, w * 0.02))
        ctx.set_source_rgba(*rgb("#f2a93b"))
        ctx.rectangle(x + w * 0.24, y - h * 0.08, w * 0.52, h * 0.05)
        ctx.rectangle(x + w * 0.24, y + h * 0.02, w * 0.36, h * 0.04)
        ctx.fill()
    ctx.new_path()
    rounded_rect(ctx, x, y, w, h, w * 0.12)
    soft_fill(ctx, red, y, y + h, 0.12, 0.12)
    ink(ctx, width=max(2, w * 0.025), fill=red)
    ctx.new_path()
    ctx.move_to(x + w * 0.03, y + h * 0.08)
    ctx.curve_to(x + w * 0.3, y + h * (0.42 if not opened else 0.2), x + w * 0.7, y + h * (0.42 if not opened else 0.2),
                 x + w * 0.97, y + h * 0.08)
    ctx.line_to(x + w * 0.97, y + h * 0.05)
    ctx.curve_to(x + w * 0.9, y, x + w * 0.1, y, x + w * 0.03, y + h * 0.05)
    ctx.close_path()
    ctx.set_source_rgba(*tint(red, 0.12))
    ctx.fill_preserve()
    ink(ctx, width=max(1.5, w * 0.02), fill=red)
    seal_y = y + h * (0.36 if not opened else 0.2)
    coin(ctx, x + w / 2, seal_y, w * 0.17, GOLD)
    if opened:
        coin(ctx, x + w * 0.2, y - h * 0.1, w * 0.11)
        coin(ctx, x + w * 0.84, y - h * 0.04, w * 0.09)


def icon_money(ctx, s):
    coin(ctx, s * 0.5, s * 0.5, s * 0.4)


def icon_cash(ctx, s):
    red_packet(ctx, s * 0.18, s * 0.08, s * 0.64, s * 0.84)


def icon_fans(ctx, s):
    pink = rgb("#ff5f8f")

    def heart(c):
        c.new_path()
        c.move_to(s * 0.5, s * 0.86)
        c.curve_to(s * 0.1, s * 0.6, s * 0.02, s * 0.34, s * 0.2, s * 0.2)
        c.curve_to(s * 0.34, s * 0.1, s * 0.46, s * 0.18, s * 0.5, s * 0.3)
        c.curve_to(s * 0.54, s * 0.18, s * 0.66, s * 0.1, s * 0.8, s * 0.2)
        c.curve_to(s * 0.98, s * 0.34, s * 0.9, s * 0.6, s * 0.5, s * 0.86)
        c.close_path()
    paint_shape(ctx, heart, pink, s * 0.1, s * 0.86, width=3)
    ctx.new_path()
    ellipse(ctx, s * 0.3, s * 0.3, s * 0.08, s * 0.05)
    ctx.set_source_rgba(*alpha(WHITE, 0.7))
    ctx.fill()


def icon_ad(ctx, s):
    """The watch-a-video mark: a screen with a play triangle."""
    c1 = rgb("#ff9f2e")
    paint_shape(ctx, lambda c: rounded_rect(c, s * 0.08, s * 0.18, s * 0.84, s * 0.62, s * 0.14), c1, s * 0.18, s * 0.8, width=3)
    ctx.new_path()
    ctx.move_to(s * 0.42, s * 0.33)
    ctx.line_to(s * 0.66, s * 0.49)
    ctx.line_to(s * 0.42, s * 0.65)
    ctx.close_path()
    ctx.set_source_rgba(*WHITE)
    ctx.fill_preserve()
    ink(ctx, width=2, fill=c1)


def lock(ctx, cx, cy, s, colour=rgb("#ffcf4a")):
    ctx.new_path()
    ctx.arc(cx, cy - s * 0.12, s * 0.22, math.pi, 2 * math.pi)
    ctx.set_line_width(s * 0.1)
    ctx.set_source_rgba(*outline_of(colour))
    ctx.stroke()
    ctx.new_path()
    ctx.arc(cx, cy - s * 0.12, s * 0.22, math.pi, 2 * math.pi)
    ctx.set_line_width(s * 0.05)
    ctx.set_source_rgba(*rgb("#c9cbd8"))
    ctx.stroke()
    paint_shape(ctx, lambda c: rounded_rect(c, cx - s * 0.32, cy - s * 0.12, s * 0.64, s * 0.5, s * 0.1), colour,
                cy - s * 0.12, cy + s * 0.38, width=max(2, s * 0.05))
    ctx.new_path()
    ctx.arc(cx, cy + s * 0.08, s * 0.07, 0, 2 * math.pi)
    ctx.set_source_rgba(*outline_of(colour))
    ctx.fill()
    ctx.rectangle(cx - s * 0.025, cy + s * 0.1, s * 0.05, s * 0.14)
    ctx.fill()


def icon_lock(ctx, s):
    lock(ctx, s * 0.5, s * 0.5, s * 0.9)


def icon_task(ctx, s):
    paint_shape(ctx, lambda c: rounded_rect(c, s * 0.16, s * 0.14, s * 0.68, s * 0.78, s * 0.1), rgb("#fff6e0"), 0, s, width=3,
                line=outline_of(rgb("#f2a93b")))
    paint_shape(ctx, lambda c: rounded_rect(c, s * 0.34, s * 0.06, s * 0.32, s * 0.16, s * 0.06), rgb("#f2a93b"), 0, s * 0.2, width=2.4)
    for i in range(3):
        y = s * (0.38 + i * 0.16)
        ctx.new_path()
        ctx.move_to(s * 0.26, y)
        ctx.line_to(s * 0.32, y + s * 0.05)
        ctx.line_to(s * 0.4, y - s * 0.05)
        ctx.set_source_rgba(*rgb("#4fc07a"))
        ctx.set_line_width(2.6)
        ctx.stroke()
        ctx.rectangle(s * 0.46, y - s * 0.02, s * 0.28, s * 0.04)
        ctx.set_source_rgba(*rgb("#d8c6a8"))
        ctx.fill()


def trophy(ctx, cx, cy, s, colour=GOLD):
    for d in (-1, 1):
        ctx.new_path()
        ctx.arc(cx + d * s * 0.24, cy - s * 0.16, s * 0.11, 0, 2 * math.pi)
        ctx.set_line_width(s * 0.06)
        ctx.set_source_rgba(*outline_of(colour))
        ctx.stroke()

    def cup(c):
        c.new_path()
        c.move_to(cx - s * 0.26, cy - s * 0.34)
        c.line_to(cx + s * 0.26, cy - s * 0.34)
        c.curve_to(cx + s * 0.26, cy, cx + s * 0.12, cy + s * 0.08, cx, cy + s * 0.08)
        c.curve_to(cx - s * 0.12, cy + s * 0.08, cx - s * 0.26, cy, cx - s * 0.26, cy - s * 0.34)
        c.close_path()
    paint_shape(ctx, cup, colour, cy - s * 0.34, cy + s * 0.08, width=max(2, s * 0.05))
    paint_shape(ctx, lambda c: rounded_rect(c, cx - s * 0.06, cy + s * 0.06, s * 0.12, s * 0.14, 2), colour, cy, cy + s * 0.2,
                width=max(1.6, s * 0.04))
    paint_shape(ctx, lambda c: rounded_rect(c, cx - s * 0.22, cy + s * 0.18, s * 0.44, s * 0.12, s * 0.03), shade(colour, 0.2),
                cy + s * 0.18, cy + s * 0.3, width=max(1.6, s * 0.04))
    star_path(ctx, cx, cy - s * 0.15, s * 0.11, s * 0.05)
    ctx.set_source_rgba(*tint(colour, 0.6))
    ctx.fill()


def icon_rank(ctx, s):
    trophy(ctx, s * 0.5, s * 0.52, s * 0.95)


def icon_withdraw(ctx, s):
    """A wallet with a red packet tucked in."""
    brown = rgb("#c98a52")
    red_packet(ctx, s * 0.42, s * 0.08, s * 0.36, s * 0.42)
    paint_shape(ctx, lambda c: rounded_rect(c, s * 0.1, s * 0.3, s * 0.8, s * 0.56, s * 0.12), brown, s * 0.3, s * 0.86, width=3)
    paint_shape(ctx, lambda c: rounded_rect(c, s * 0.58, s * 0.48, s * 0.32, s * 0.2, s * 0.08), shade(brown, 0.15),
                s * 0.48, s * 0.68, width=2.4)
    ctx.arc(s * 0.68, s * 0.58, s * 0.04, 0, 2 * math.pi)
    ctx.set_source_rgba(*GOLD)
    ctx.fill()


def icon_setting(ctx, s):
    grey = rgb("#9aa3c2")
    ctx.new_path()
    teeth = 8
    for i in range(teeth * 2):
        a = i * math.pi / teeth
        r = s * (0.42 if i % 2 == 0 else 0.33)
        for da in (-0.16, 0.16):
            ctx.line_to(s * 0.5 + r * math.cos(a + da), s * 0.5 + r * math.sin(a + da))
    ctx.close_path()
    soft_fill(ctx, grey, 0, s, 0.3, 0.1)
    ink(ctx, width=3, fill=grey)
    ctx.new_path()
    ctx.arc(s * 0.5, s * 0.5, s * 0.13, 0, 2 * math.pi)
    ctx.set_source_rgba(*WHITE)
    ctx.fill_preserve()
    ink(ctx, width=2.4, fill=grey)


def icon_time(ctx, s):
    blue = rgb("#5fb6ff")
    paint_shape(ctx, lambda c: c.arc(s * 0.5, s * 0.52, s * 0.38, 0, 2 * math.pi), blue, 0, s, width=3)
    ctx.new_path()
    ctx.arc(s * 0.5, s * 0.52, s * 0.29, 0, 2 * math.pi)
    ctx.set_source_rgba(*WHITE)
    ctx.fill()
    ctx.new_path()
    ctx.move_to(s * 0.5, s * 0.32)
    ctx.line_to(s * 0.5, s * 0.52)
    ctx.line_to(s * 0.64, s * 0.6)
    ctx.set_source_rgba(*INK)
    ctx.set_line_width(3)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()


def icon_income(ctx, s):
    """A stack of coins and a rising arrow."""
    for i in range(3):
        cy = s * (0.78 - i * 0.13)
        ctx.new_path()
        ellipse(ctx, s * 0.4, cy, s * 0.28, s * 0.11)
        soft_fill(ctx, GOLD, cy - s * 0.1, cy + s * 0.1, 0.3, 0.1)
        ink(ctx, width=2.2, fill=GOLD)
    green = rgb("#4fd08a")
    ctx.new_path()
    ctx.move_to(s * 0.7, s * 0.78)
    ctx.line_to(s * 0.7, s * 0.34)
    ctx.line_to(s * 0.58, s * 0.34)
    ctx.line_to(s * 0.78, s * 0.1)
    ctx.line_to(s * 0.98, s * 0.34)
    ctx.line_to(s * 0.86, s * 0.34)
    ctx.line_to(s * 0.86, s * 0.78)
    ctx.close_path()
    soft_fill(ctx, green, 0, s, 0.3, 0.05)
    ink(ctx, width=2.4, fill=green)


def icon_plus(ctx, s):
    paint_shape(ctx, lambda c: c.arc(s / 2, s / 2, s * 0.4, 0, 2 * math.pi), rgb("#4fd08a"), 0, s, width=3)
    for w, c in ((s * 0.16, WHITE),):
        ctx.new_path()
        ctx.move_to(s * 0.3, s / 2)
        ctx.line_to(s * 0.7, s / 2)
        ctx.move_to(s / 2, s * 0.3)
        ctx.line_to(s / 2, s * 0.7)
        ctx.set_line_width(w)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_source_rgba(*c)
        ctx.stroke()


def icon_check(ctx, s):
    paint_shape(ctx, lambda c: c.arc(s / 2, s / 2, s * 0.4, 0, 2 * math.pi), rgb("#4fd08a"), 0, s, width=3)
    ctx.new_path()
    ctx.move_to(s * 0.3, s * 0.52)
    ctx.line_to(s * 0.45, s * 0.66)
    ctx.line_to(s * 0.72, s * 0.36)
    ctx.set_line_width(s * 0.12)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(*WHITE)
    ctx.stroke()


def icon_star(ctx, s):
    star_path(ctx, s / 2, s * 0.54, s * 0.44, s * 0.2)
    soft_fill(ctx, GOLD, 0, s, 0.35, 0.05)
    ink(ctx, width=3, fill=GOLD)


def clapper(ctx, x, y, s, colour=rgb("#3a3550")):
    paint_shape(ctx, lambda c: rounded_rect(c, x + s * 0.1, y + s * 0.38, s * 0.8, s * 0.5, s * 0.06), colour, y, y + s, width=3)
    ctx.save()
    ctx.translate(x + s * 0.1, y + s * 0.36)
    ctx.rotate(-0.28)
    paint_shape(ctx, lambda c: rounded_rect(c, 0, -s * 0.16, s * 0.8, s * 0.16, s * 0.03), WHITE, -s * 0.16, 0, width=2.6)
    ctx.set_source_rgba(*colour)
    for i in range(4):
        x0 = s * (0.05 + i * 0.2)
        ctx.move_to(x0, -s * 0.16)
        ctx.line_to(x0 + s * 0.1, -s * 0.16)
        ctx.line_to(x0 + s * 0.04, 0)
        ctx.line_to(x0 - s * 0.06, 0)
        ctx.close_path()
    ctx.fill()
    ctx.restore()
    ctx.set_source_rgba(*alpha(WHITE, 0.85))
    ctx.rectangle(x + s * 0.2, y + s * 0.54, s * 0.6, s * 0.05)
    ctx.rectangle(x + s * 0.2, y + s * 0.68, s * 0.4, s * 0.05)
    ctx.fill()


def icon_film(ctx, s):
    clapper(ctx, 0, 0, s)


def person(ctx, cx, cy, s, colour):
    paint_shape(ctx, lambda c: c.arc(cx, cy - s * 0.18, s * 0.17, 0, 2 * math.pi), colour, cy - s * 0.35, cy, width=2.6)
    ctx.new_path()
    ctx.move_to(cx - s * 0.3, cy + s * 0.34)
    ctx.curve_to(cx - s * 0.3, cy + s * 0.02, cx + s * 0.3, cy + s * 0.02, cx + s * 0.3, cy + s * 0.34)
    ctx.close_path()
    soft_fill(ctx, colour, cy, cy + s * 0.34, 0.25, 0.05)
    ink(ctx, width=2.6, fill=colour)


def icon_recruit(ctx, s):
    person(ctx, s * 0.42, s * 0.5, s * 0.9, rgb("#7b8cff"))
    star_path(ctx, s * 0.78, s * 0.26, s * 0.17, s * 0.08)
    soft_fill(ctx, GOLD, 0, s * 0.4, 0.3, 0.05)
    ink(ctx, width=2.2, fill=GOLD)


def icon_sheet(name, s, draw):
    return sprite(name, (s, s), lambda ctx: draw(ctx, s))


# ---------------------------------------------------------------------------------------------
# Tabs
# ---------------------------------------------------------------------------------------------


def tab_recruit(ctx, s, c):
    person(ctx, s * 0.5, s * 0.52, s * 0.95, c[0])
    star_path(ctx, s * 0.8, s * 0.22, s * 0.16, s * 0.07)
    soft_fill(ctx, c[1], 0, s * 0.4, 0.3, 0.05)
    ink(ctx, width=2.4, fill=c[1])


def tab_train(ctx, s, c):
    """A microphone on a stand: practice makes fans."""
    ctx.new_path()
    ctx.move_to(s * 0.5, s * 0.5)
    ctx.line_to(s * 0.5, s * 0.86)
    ctx.move_to(s * 0.32, s * 0.88)
    ctx.line_to(s * 0.68, s * 0.88)
    ctx.set_line_width(s * 0.11)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_source_rgba(*outline_of(c[0]))
    ctx.stroke()
    ctx.move_to(s * 0.5, s * 0.5)
    ctx.line_to(s * 0.5, s * 0.86)
    ctx.move_to(s * 0.32, s * 0.88)
    ctx.line_to(s * 0.68, s * 0.88)
    ctx.set_line_width(s * 0.05)
    ctx.set_source_rgba(*c[0])
    ctx.stroke()
    paint_shape(ctx, lambda k: rounded_rect(k, s * 0.3, s * 0.08, s * 0.4, s * 0.5, s * 0.2), c[1], s * 0.08, s * 0.58, width=3)
    ctx.set_source_rgba(*alpha(shade(c[1], 0.4), 0.7))
    ctx.set_line_width(2)
    for y in (0.22, 0.32, 0.42):
        ctx.move_to(s * 0.34, s * y)
        ctx.line_to(s * 0.66, s * y)
    ctx.stroke()


def tab_invest(ctx, s, c):
    """Rising bars and a coin."""
    for i, hgt in enumerate((0.3, 0.48, 0.66)):
        x = s * (0.12 + i * 0.26)
        paint_shape(ctx, lambda k, x=x, hgt=hgt: rounded_rect(k, x, s * (0.9 - hgt), s * 0.2, s * hgt, 4), c[0],
                    s * (0.9 - hgt), s * 0.9, width=3)
    coin(ctx, s * 0.74, s * 0.24, s * 0.17, c[1])


def tab_economy(ctx, s, c):
    clapper(ctx, 0, s * 0.02, s, c[0])
    star_path(ctx, s * 0.8, s * 0.2, s * 0.14, s * 0.06)
    ctx.set_source_rgba(*c[1])
    ctx.fill()


TABS = {"recruit": (tab_recruit, (rgb("#ff7fae"), GOLD)), "train": (tab_train, (rgb("#7b5cd6"), rgb("#ff7fae"))),
        "invest": (tab_invest, (rgb("#4fd08a"), GOLD)), "economy": (tab_economy, (rgb("#4f6fd6"), GOLD))}


def tab_icon(name, kind, locked):
    draw, colours = TABS[kind]
    s = 80

    def paint(ctx):
        if locked:
            draw(ctx, s, (GREY, rgb("#d5d3de")))
            lock(ctx, s * 0.74, s * 0.72, s * 0.5)
        else:
            draw(ctx, s, colours)
    return sprite(name, (s, s), paint)


def tab_bg(name, on):
    w, h = 160, 112

    def draw(ctx):
        colour = rgb("#fff3c4") if on else rgb("#e9e4f6")
        ctx.new_path()
        rounded_rect(ctx, 4, 6 if on else 12, w - 8, h - 12 if on else h - 18, 24)
        soft_fill(ctx, colour, 0, h, 0.2, 0.08)
        ink(ctx, rgb("#f2a93b") if on else rgb("#b8b0d0"), 3.5 if on else 2.5)
        if on:
            ctx.new_path()
            rounded_rect(ctx, 30, 12, w - 60, 6, 3)
            ctx.set_source_rgba(*alpha(WHITE, 0.8))
            ctx.fill()
    return sprite(name, (w, h), draw, border=(30, 30, 30, 30))


# ---------------------------------------------------------------------------------------------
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
    return sprite(name, (w, h), draw, border=(h // 2, h // 2, h // 2, h // 2))


def slider_handle(name):
    def draw(ctx):
        coin(ctx, 20, 20, 16, rgb("#ffffff"), mark=False)
    return sprite(name, (40, 40), draw)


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
        ctx.set_source_rgba(*GOLD)
        ctx.fill_preserve()
        ink(ctx, width=1.5, fill=GOLD)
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
        ctx.set_source_rgba(*GOLD)
        ctx.fill_preserve()
        ink(ctx, width=1.6, fill=GOLD)
    return sprite(name, (size, size), draw)


def white_square(name):
    return sprite(name, (16, 16), lambda ctx: (ctx.rectangle(0, 0, 16, 16), ctx.set_source_rgba(*WHITE), ctx.fill()),
                  border=(4, 4, 4, 4))


# ---------------------------------------------------------------------------------------------
# The atlases
# ---------------------------------------------------------------------------------------------


def common_atlas():
    s = []
    s.append(panel("panel_popup", (160, 160), 36, CREAM, rgb("#8a6ad8"), (48, 48, 48, 48), band=alpha(rgb("#ffd6a8"), 0.9)))
    s.append(panel("panel_card", (96, 96), 22, WHITE, rgb("#c9bdf0"), (30, 30, 30, 30), line_width=2.5))
    s.append(panel("panel_row", (120, 96), 22, rgb("#f6f0ff"), rgb("#b8a6ea"), (32, 32, 32, 32), line_width=2.5))
    s.append(panel("panel_inset", (64, 64), 16, rgb("#ece4fb"), rgb("#cbbde8"), (20, 20, 20, 20), shadow=False, gloss=False,
                   line_width=2))
    s.append(panel("panel_header", (96, 96), 24, rgb("#8d6cf0"), rgb("#5a3fb0"), (30, 30, 30, 30), line_width=3))
    s.append(panel("panel_tabbar", (96, 120), 30, rgb("#fffaf2"), rgb("#c9b8ee"), (36, 36, 36, 36), line_width=3))
    s.append(panel("panel_bubble", (96, 80), 24, WHITE, rgb("#8a6ad8"), (30, 30, 30, 30), line_width=3))
    s.append(title_ribbon("panel_title", (240, 72), rgb("#ff7fae")))
    s.append(white_square("mask"))
    for colour, c in BUTTONS.items():
        s.append(pill_button(f"btn_{colour}", (160, 72), c))
        s.append(pill_button(f"btn_{colour}_pressed", (160, 72), c, pressed=True))
    s.append(pill_button("btn_disabled", (160, 72), GREY))
    s.append(round_button("btn_close", (64, 64), RED, symbol=_cross))
    s.append(round_button("btn_round", (88, 88), rgb("#fff3c4")))
    s.append(round_button("btn_round_pressed", (88, 88), rgb("#fff3c4"), pressed=True))
    icons = {"icon_money": icon_money, "icon_cash": icon_cash, "icon_fans": icon_fans, "icon_ad": icon_ad,
             "icon_lock": icon_lock, "icon_task": icon_task, "icon_rank": icon_rank, "icon_withdraw": icon_withdraw,
             "icon_setting": icon_setting, "icon_time": icon_time, "icon_income": icon_income, "icon_plus": icon_plus,
             "icon_check": icon_check, "icon_star": icon_star, "icon_film": icon_film, "icon_recruit": icon_recruit}
    for name, draw in icons.items():
        s.append(icon_sheet(name, 64, draw))
    for kind in TABS:
        s.append(tab_icon(f"tab_{kind}", kind, False))
        s.append(tab_icon(f"tab_{kind}_locked", kind, True))
    s.append(tab_bg("tab_bg_on", True))
    s.append(tab_bg("tab_bg_off", False))
    s.append(bar("bar_bg"))
    for name, c in (("yellow", rgb("#ffcb3d")), ("green", rgb("#4fd08a")), ("pink", rgb("#ff7fae")), ("blue", rgb("#4fa8ff"))):
        s.append(bar(f"bar_fill_{name}", c))
    s.append(slider_handle("slider_handle"))
    s.append(select_frame("frame_select"))
    s.append(flag("flag_new", RED))
    s.append(avatar_frame("avatar_frame"))
    s.append(guide_hand("guide_hand"))
    s.append(guide_ring("guide_ring"))
    s.append(sprite("redpacket", (200, 260), lambda ctx: red_packet(ctx, 10, 10, 180, 240)))
    s.append(sprite("redpacket_open", (200, 300), lambda ctx: red_packet(ctx, 10, 60, 180, 232, opened=True)))
    s.append(light_rays("light_rays"))
    s.append(glow("glow"))
    s.append(sparkle_sprite("sparkle"))
    s.append(red_dot("red_dot"))
    s.append(level_badge("level_badge"))
    s.append(divider("divider"))
    return Atlas("Common/common", s, width=1024)


def platform_sprite(name, w=160, h=160):
    """A round stage for one place of the board."""
    def draw(ctx):
        cx, cy = w / 2, h * 0.72
        ctx.new_path()
        ellipse(ctx, cx, cy + 8, w * 0.44, h * 0.16)
        ctx.set_source_rgba(*shade(rgb("#c9b6ff"), 0.35))
        ctx.fill_preserve()
        ink(ctx, width=2.5, fill=rgb("#c9b6ff"))
        ctx.new_path()
        ellipse(ctx, cx, cy, w * 0.44, h * 0.16)
        g = cairo.RadialGradient(cx, cy - 6, 4, cx, cy, w * 0.44)
        g.add_color_stop_rgba(0, *rgb("#ffffff"))
        g.add_color_stop_rgba(1, *rgb("#d9cbff"))
        ctx.set_source(g)
        ctx.fill_preserve()
        ink(ctx, width=2.5, fill=rgb("#c9b6ff"))
        ctx.new_path()
        ellipse(ctx, cx, cy, w * 0.32, h * 0.1)
        ctx.set_source_rgba(*alpha(rgb("#b49cf5"), 0.5))
        ctx.set_line_width(2)
        ctx.stroke()
    return sprite(name, (w, h), draw)


def star_glow(name):
    w, h = 200, 90

    def draw(ctx):
        ctx.save()
        ctx.translate(w / 2, h / 2)
        ctx.scale(1, 0.4)
        radial_glow(ctx, 0, 0, w / 2 - 2, alpha(rgb("#fff0a0"), 1))
        ctx.restore()
    return sprite(name, (w, h), draw)


def star_ring(name):
    w, h = 180, 70

    def draw(ctx):
        ctx.new_path()
        ellipse(ctx, w / 2, h / 2, w / 2 - 12, h / 2 - 14)
        ctx.set_source_rgba(*alpha(rgb("#ffe27a"), 0.9))
        ctx.set_line_width(3)
        ctx.stroke()
        for i, (a, r) in enumerate(((0.2, 8), (1.4, 6), (2.6, 9), (3.7, 6), (4.9, 7))):
            sparkle(ctx, w / 2 + (w / 2 - 12) * math.cos(a), h / 2 + (h / 2 - 14) * math.sin(a), r, WHITE)
    return sprite(name, (w, h), draw)


def recruit_atlas():
    s = [panel("board_bg", (128, 128), 32, rgb("#f3ecff"), rgb("#b8a6ea"), (40, 40, 40, 40), band=alpha(WHITE, 0.8)),
         platform_sprite("slot_bg"),
         pill_button("btn_recruit", (300, 130), rgb("#ffcb3d"), radius=40),
         pill_button("btn_recruit_pressed", (300, 130), rgb("#ffcb3d"), pressed=True, radius=40),
         round_button("btn_free", (56, 56), RED, symbol=_trash),
         sprite("next_frame", (140, 140), _next_frame),
         star_glow("star_glow"), star_ring("star_ring")]
    return Atlas("Recruit/recruit", s, width=512)


def _next_frame(ctx):
    ctx.new_path()
    ctx.arc(70, 70, 64, 0, 2 * math.pi)
    g = cairo.RadialGradient(70, 60, 10, 70, 70, 64)
    g.add_color_stop_rgba(0, *rgb("#ffffff"))
    g.add_color_stop_rgba(1, *rgb("#e6dcff"))
    ctx.set_source(g)
    ctx.fill_preserve()
    ink(ctx, rgb("#f2a93b"), 5)


def placeholder(ctx, s):
    """A locked level: a star-shaped silhouette with a question mark."""
    ctx.new_path()
    rounded_rect(ctx, 4, 4, s - 8, s - 8, 20)
    ctx.set_source_rgba(*rgb("#ddd6ee"))
    ctx.fill_preserve()
    ink(ctx, rgb("#b8b0d0"), 3)
    ctx.new_path()
    ctx.arc(s / 2, s * 0.4, s * 0.2, 0, 2 * math.pi)
    ctx.move_to(s * 0.2, s * 0.92)
    ctx.curve_to(s * 0.2, s * 0.6, s * 0.8, s * 0.6, s * 0.8, s * 0.92)
    ctx.set_source_rgba(*rgb("#b8b0d0"))
    ctx.fill()
    text_path(ctx, "?", s * 0.3, s / 2, s * 0.41)
    ctx.set_source_rgba(*WHITE)
    ctx.fill()


def frame_sprite(name, size, colour, width=5, radius=20):
    w, h = size

    def draw(ctx):
        ctx.new_path()
        rounded_rect(ctx, 3, 3, w - 6, h - 6, radius)
        g = cairo.LinearGradient(0, 0, 0, h)
        g.add_color_stop_rgba(0, *rgb("#ffffff"))
        g.add_color_stop_rgba(1, *tint(colour, 0.75))
        ctx.set_source(g)
        ctx.fill_preserve()
        ink(ctx, colour, width)
    return sprite(name, size, draw, border=(radius + 6,) * 4)


def train_atlas():
    s = [panel("item_bg", (128, 128), 26, rgb("#fffaf0"), rgb("#f2b25b"), (40, 40, 40, 40)),
         frame_sprite("icon_frame", (132, 132), rgb("#f2a93b")),
         sprite("default_icon", (120, 120), lambda ctx: placeholder(ctx, 120)),
         title_ribbon("title_bg", (200, 56), rgb("#7b5cd6"))]
    return Atlas("Train/train", s, width=512)


def tag(name, fill, line, w=72, h=36):
    def draw(ctx):
        ctx.new_path()
        rounded_rect(ctx, 2, 2, w - 4, h - 4, 12)
        soft_fill(ctx, fill, 0, h, 0.2, 0.06)
        ink(ctx, line, 2.5)
    return sprite(name, (w, h), draw, border=(16, 16, 16, 16))


def dashed_slot(name, s=96):
    def draw(ctx):
        ctx.new_path()
        rounded_rect(ctx, 4, 4, s - 8, s - 8, 18)
        ctx.set_source_rgba(*rgb("#f3ecff"))
        ctx.fill_preserve()
        ctx.set_dash([8, 6])
        ctx.set_source_rgba(*rgb("#a796dc"))
        ctx.set_line_width(3)
        ctx.stroke()
        ctx.set_dash([])
        ctx.save()
        ctx.translate(s * 0.28, s * 0.28)
        ctx.scale(0.44, 0.44)
        icon_plus(ctx, s)
        ctx.restore()
    return sprite(name, (s, s), draw)


def economy_atlas():
    # matched tags are gold (their text is brown), the others deep blue (their text is cyan)
    s = [tag("jj_bq1", rgb("#ffd95c"), rgb("#d08a1c")),
         tag("jj_bq2", rgb("#2f3a6e"), rgb("#1c2450")),
         panel("item_bg", (128, 128), 26, rgb("#f2f6ff"), rgb("#8aa2e8"), (40, 40, 40, 40)),
         dashed_slot("slot_empty"),
         frame_sprite("slot_frame", (96, 96), rgb("#4f6fd6")),
         sprite("poster", (96, 96), lambda ctx: _poster(ctx, 96))]
    return Atlas("Economy/Economy", s, width=512)


def _poster(ctx, s):
    ctx.new_path()
    rounded_rect(ctx, 4, 4, s - 8, s - 8, 14)
    g = cairo.LinearGradient(0, 0, 0, s)
    g.add_color_stop_rgba(0, *rgb("#5b6fe0"))
    g.add_color_stop_rgba(1, *rgb("#2f2f6e"))
    ctx.set_source(g)
    ctx.fill_preserve()
    ink(ctx, rgb("#1f2450"), 3)
    clapper(ctx, s * 0.18, s * 0.2, s * 0.64, rgb("#3a3550"))
    sparkle(ctx, s * 0.8, s * 0.2, 7, rgb("#ffe27a"))


def invest_atlas():
    def multi(ctx):
        for i, (x, c) in enumerate(((24, "#ff7fae"), (56, "#4fa8ff"), (40, "#ffcb3d"))):
            person(ctx, x, 46 + (0 if i < 2 else 6), 44, rgb(c))
        text_path(ctx, "×", 22, 70, 70)
        ctx.set_source_rgba(*rgb("#4fd08a"))
        ctx.fill()

    def single(ctx):
        person(ctx, 36, 44, 56, rgb("#ff7fae"))
        icon_income_small(ctx)
    s = [panel("item_bg", (128, 128), 26, rgb("#f0fff6"), rgb("#6cc99a"), (40, 40, 40, 40)),
         sprite("icon_all", (88, 88), multi),
         sprite("icon_one", (88, 88), single)]
    return Atlas("Invest/invest", s, width=256)


def icon_income_small(ctx):
    ctx.save()
    ctx.translate(46, 40)
    icon_income(ctx, 40)
    ctx.restore()


def task_atlas():
    def claim(ctx, bright):
        w, h = 150, 64
        colour = rgb("#ff4f5e") if bright else rgb("#c9a6ab")
        ctx.new_path()
        rounded_rect(ctx, 2, 8, w - 4, h - 10, 24)
        ctx.set_source_rgba(*shade(colour, 0.4))
        ctx.fill()
        ctx.new_path()
        rounded_rect(ctx, 2, 2, w - 4, h - 10, 24)
        soft_fill(ctx, colour, 2, h - 8, 0.2, 0.08)
        ink(ctx, width=3, fill=colour)
        red_packet(ctx, 12, 8, 30, 40) if bright else None
        if not bright:
            ctx.save()
            ctx.push_group()
            red_packet(ctx, 12, 8, 30, 40)
            ctx.pop_group_to_source()
            ctx.paint_with_alpha(0.5)
            ctx.restore()
        if bright:
            sparkle(ctx, w - 18, 14, 7, WHITE)
    s = [sprite("rwhb_an1", (150, 64), lambda ctx: claim(ctx, True), border=(50, 20, 30, 20)),
         sprite("rwhb_an2", (150, 64), lambda ctx: claim(ctx, False), border=(50, 20, 30, 20)),
         panel("item_bg", (128, 112), 24, WHITE, rgb("#f2b25b"), (36, 36, 36, 36)),
         icon_sheet("task_icon", 64, icon_task)]
    return Atlas("Task/task", s, width=512)


def medal(name, colour, ribbon, number):
    w, h = 72, 84

    def draw(ctx):
        for s in (-1, 1):
            ctx.new_path()
            ctx.move_to(w / 2 + s * 4, 40)
            ctx.line_to(w / 2 + s * 20, 4)
            ctx.line_to(w / 2 + s * 8, 4)
            ctx.line_to(w / 2 - s * 6, 36)
            ctx.close_path()
            ctx.set_source_rgba(*ribbon)
            ctx.fill_preserve()
            ink(ctx, width=2.2, fill=ribbon)
        coin(ctx, w / 2, 54, 26, colour, mark=False)
        text_path(ctx, str(number), 26, w / 2, 55)
        ctx.set_source_rgba(*WHITE)
        ctx.fill_preserve()
        ctx.set_source_rgba(*outline_of(colour))
        ctx.set_line_width(1.6)
        ctx.stroke()
    return sprite(name, (w, h), draw)


def rank_atlas():
    s = [medal("phb_1", rgb("#f7c948"), rgb("#e8404f"), 1),
         medal("phb_2", rgb("#c9d2e3"), rgb("#4f8fe0"), 2),
         medal("phb_3", rgb("#e0a070"), rgb("#4fc07a"), 3),
         panel("item_bg", (128, 104), 24, WHITE, rgb("#c9bdf0"), (36, 36, 36, 36)),
         panel("item_bg_self", (128, 104), 24, rgb("#fff3c4"), rgb("#f2a93b"), (36, 36, 36, 36)),
         title_ribbon("banner", (320, 80), rgb("#7b5cd6"))]
    return Atlas("Rank/Rank", s, width=512)


def cash_cell(name, bright, label_colour):
    w, h = 200, 120

    def draw(ctx):
        fill = rgb("#fff1e0") if not bright else rgb("#ffe3e3")
        ctx.new_path()
        rounded_rect(ctx, 3, 3, w - 6, h - 6, 20)
        soft_fill(ctx, fill, 0, h, 0.2, 0.05)
        ink(ctx, label_colour, 3)
        red_packet(ctx, 14, 22, 52, 72)
        for i in range(3):
            sparkle(ctx, 150 + i * 14, 22 + (i % 2) * 10, 5 + i, alpha(GOLD, 0.9))
    return sprite(name, (w, h), draw, border=(80, 30, 30, 30))


def collect_cash_atlas():
    def state(ctx, ok):
        (icon_check if ok else icon_time)(ctx, 48)

    def wechat(ctx):
        green = rgb("#3cc46a")
        paint_shape(ctx, lambda c: ellipse(c, 26, 28, 22, 18), green, 10, 46, width=2.6)
        paint_shape(ctx, lambda c: ellipse(c, 44, 40, 16, 13), tint(green, 0.2), 27, 53, width=2.4)
        for x, y in ((18, 26), (32, 26), (39, 39), (49, 39)):
            ctx.arc(x, y, 2.4, 0, 2 * math.pi)
            ctx.set_source_rgba(*WHITE)
            ctx.fill()
    s = [cash_cell("hbtx_xrhbd", True, rgb("#ff6b6b")),
         cash_cell("hbtx_detxd", False, rgb("#f2a93b")),
         select_frame("frame", 200, 120),
         flag("flag", rgb("#ff9f2e")),
         sprite("state_done", (48, 48), lambda ctx: state(ctx, True)),
         sprite("state_wait", (48, 48), lambda ctx: state(ctx, False)),
         sprite("wechat", (64, 56), wechat)]
    return Atlas("CollectCash/collectCash", s, width=512)


def logo(ctx):
    """The game's name on a star burst."""
    w, h = 480, 260
    cx, cy = w / 2, h / 2
    radial_glow(ctx, cx, cy, 200, alpha(rgb("#fff2b0"), 0.8))
    star_path(ctx, cx, cy - 6, 120, 56)
    soft_fill(ctx, GOLD, cy - 120, cy + 100, 0.35, 0.1)
    ink(ctx, rgb("#e0902a"), 5)
    for text, size, y, fill, line in (("星光经纪", 84, cy + 6, WHITE, rgb("#7b3fd0")),):
        text_path(ctx, text, size, cx, y)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_source_rgba(*line)
        ctx.set_line_width(16)
        ctx.stroke_preserve()
        g = cairo.LinearGradient(0, y - size / 2, 0, y + size / 2)
        g.add_color_stop_rgba(0, *rgb("#ffffff"))
        g.add_color_stop_rgba(1, *rgb("#ffd6f0"))
        ctx.set_source(g)
        ctx.fill()
    ctx.new_path()
    rounded_rect(ctx, cx - 110, cy + 62, 220, 46, 23)
    soft_fill(ctx, PINK, cy + 62, cy + 108, 0.25, 0.05)
    ink(ctx, WHITE, 4)
    text_path(ctx, "STAR AGENCY", 26, cx, cy + 85)
    ctx.set_source_rgba(*WHITE)
    ctx.fill()
    for x, y, r in ((60, 60, 14), (420, 70, 18), (400, 210, 12), (80, 200, 10)):
        sparkle(ctx, x, y, r, WHITE)


def loading_atlas():
    s = [sprite("logo", (480, 260), logo),
         bar("progress_bg", None, 480, 40),
         bar("progress_fill", rgb("#ff7fae"), 480, 40)]
    return Atlas("Loading/loading", s, width=512)


def stage_background(ctx, w=360, h=640, top=rgb("#8d6cf0"), bottom=rgb("#ffb8d8")):
    """A soft stage: a violet sky fading to pink, spotlights and twinkles."""
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgba(0, *top)
    g.add_color_stop_rgba(0.65, *mix(top, bottom, 0.6))
    g.add_color_stop_rgba(1, *bottom)
    ctx.set_source(g)
    ctx.paint()
    for x, spread in ((w * 0.15, 0.22), (w * 0.85, -0.22)):
        ctx.new_path()
        ctx.move_to(x, -10)
        ctx.line_to(x + w * (spread - 0.12) + w * 0.5 * (1 if spread > 0 else -1) * 0.2, h * 0.8)
        ctx.line_to(x + w * (spread + 0.12) + w * 0.5 * (1 if spread > 0 else -1) * 0.2, h * 0.8)
        ctx.close_path()
        beam = cairo.LinearGradient(0, 0, 0, h * 0.8)
        beam.add_color_stop_rgba(0, *alpha(WHITE, 0.35))
        beam.add_color_stop_rgba(1, *alpha(WHITE, 0))
        ctx.set_source(beam)
        ctx.fill()
    for i in range(28):
        x = (i * 97) % w
        y = (i * 61) % int(h * 0.7)
        sparkle(ctx, x, y, 2 + (i % 4), alpha(WHITE, 0.5 + 0.1 * (i % 5)))
    ctx.new_path()
    ellipse(ctx, w / 2, h * 1.02, w * 0.8, h * 0.16)
    ctx.set_source_rgba(*alpha(WHITE, 0.25))
    ctx.fill()


def default_avatar(ctx, s=128):
    ctx.new_path()
    ctx.arc(s / 2, s / 2, s / 2, 0, 2 * math.pi)
    g = cairo.LinearGradient(0, 0, 0, s)
    g.add_color_stop_rgba(0, *rgb("#c9b6ff"))
    g.add_color_stop_rgba(1, *rgb("#8d6cf0"))
    ctx.set_source(g)
    ctx.fill()
    ctx.save()
    ctx.arc(s / 2, s / 2, s / 2, 0, 2 * math.pi)
    ctx.clip()
    person(ctx, s / 2, s * 0.58, s * 1.05, rgb("#fff3e6"))
    ctx.restore()
    star_path(ctx, s * 0.78, s * 0.24, s * 0.12, s * 0.05)
    ctx.set_source_rgba(*GOLD)
    ctx.fill()


def atlases():
    return [common_atlas(), recruit_atlas(), train_atlas(), economy_atlas(), invest_atlas(), task_atlas(),
            rank_atlas(), collect_cash_atlas(), loading_atlas()]


def textures():
    """(path, size, draw): whole pictures shown without an atlas."""
    return [("Loading/loading_bg", (360, 640), lambda ctx: stage_background(ctx)),
            ("Common/Textures/main_bg", (360, 640),
             lambda ctx: stage_background(ctx, top=rgb("#ffd6e8"), bottom=rgb("#e6dcff"))),
            ("Common/Textures/avatar", (128, 128), default_avatar)]
