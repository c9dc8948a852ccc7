"""Icons and tab icons: small pictures drawn inside a square, and the shapes they share with
the rest of the kit (coins, red packets, locks, trophies, clappers, people)."""

import math

import cairo

from canvas import (alpha, ellipse, ink, outline_of, outlined_stroke, paint_shape, rgb, rounded_rect, shade,
                    soft_fill, star_path, tint)
from kit import sprite, WHITE, GOLD, INK, GREY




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
    if w >= 60:  # a gold inner border and a sprinkle of gold on bigger packets
        ctx.new_path()
        rounded_rect(ctx, x + w * 0.07, y + h * 0.05, w * 0.86, h * 0.9, w * 0.08)
        ctx.set_source_rgba(*alpha(GOLD, 0.7))
        ctx.set_line_width(max(1.5, w * 0.015))
        ctx.stroke()
        for i in range(9):
            px, py = x + w * (0.18 + (i * 0.37) % 0.66), y + h * (0.58 + (i * 0.23) % 0.3)
            star_path(ctx, px, py, w * 0.025, w * 0.011)
            ctx.set_source_rgba(*alpha(GOLD, 0.55))
            ctx.fill()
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
    def stand(k):
        k.move_to(s * 0.5, s * 0.5)
        k.line_to(s * 0.5, s * 0.86)
        k.move_to(s * 0.32, s * 0.88)
        k.line_to(s * 0.68, s * 0.88)
    outlined_stroke(ctx, stand, s * 0.05, c[0])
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
