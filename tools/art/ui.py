"""The UI kit: panels, buttons, icons, bars, medals, tags and effects, one atlas per screen area.

UI sprites are drawn at one pixel a canvas unit of the 720 x 1280 reference screen, so a
picture's native size is its size on that screen. Sliced sprites carry their borders.
"""

import math

import cairo

from canvas import (Atlas, alpha, ellipse, fill_ink, ink, mix, outline_of, paint_shape, radial_glow, rgb,
                    rounded_rect, shade, soft_fill, sparkle, star_path, text_path, tint)
from icons import (coin, red_packet, icon_money, icon_cash, icon_fans, icon_ad, icon_lock, icon_task,
                   icon_rank, icon_withdraw, icon_setting, icon_time, icon_income, icon_plus, icon_check,
                   icon_star, clapper, icon_film, person, icon_recruit, icon_sheet, tab_icon, tab_bg, TABS)
from kit import (sprite, panel, title_ribbon, pill_button, round_button, _cross, _trash, bar, select_frame,
                 flag, glow, light_rays, sparkle_sprite, guide_hand, guide_ring, red_dot, level_badge,
                 divider, avatar_frame, white_square, WHITE, GOLD, RED, CREAM, PINK, GREY, BUTTONS)


def slider_handle(name):
    def draw(ctx):
        coin(ctx, 20, 20, 16, rgb("#ffffff"), mark=False)
    return sprite(name, (40, 40), draw)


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
        radial_glow(ctx, 0, 0, w / 2 - 2, alpha(rgb("#ffd23a"), 1))
        radial_glow(ctx, 0, 0, w / 3, alpha(rgb("#fff6c8"), 0.9))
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
            fill_ink(ctx, ribbon, 2.2)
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
    # The glow fades out inside the picture: cut off by its edges it would show them as a box.
    radial_glow(ctx, cx, cy, cx - 8, alpha(rgb("#fff2b0"), 0.8), ry=cy - 4)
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
