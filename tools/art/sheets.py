"""Contact sheets for docs/art.md: the cast by tier, and every sprite of the UI kit."""

import math

import cairo

import stars
from canvas import png_bytes, rgb, rounded_rect, use_font
from cast import TIERS

BACKGROUND = rgb("#f4effb")
TEXT = rgb("#3a2a48")


def _label(ctx, text, size, x, y, colour=TEXT, bold=False):
    use_font(ctx, size, bold)
    xb, _, w, _, _, _ = ctx.text_extents(text)
    ctx.move_to(x - w / 2 - xb, y)
    ctx.set_source_rgba(*colour)
    ctx.show_text(text)


def cast_sheet(rows, looks):
    """Twelve columns (levels of a tier, male then female) by five tiers."""
    cell_w, cell_h, head = 118, 176, 30
    scale = 0.6
    by_level = {}
    for row in rows:
        by_level[(row["_level"], row["_sex"])] = row
    width, height = cell_w * 12 + 20, (cell_h + head) * len(TIERS) + 10
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgba(*BACKGROUND)
    ctx.paint()
    for tier, name in enumerate(TIERS):
        top = tier * (cell_h + head) + 6
        _label(ctx, f"{name} · levels {tier * 6 + 1}-{tier * 6 + 6}", 17, width / 2, top + 20, bold=True)
        for i in range(12):
            level, sex = tier * 6 + i // 2 + 1, i % 2
            row = by_level[(level, sex)]
            look = looks[row["_id"]]
            x0, y0 = 10 + i * cell_w, top + head
            ctx.new_path()
            rounded_rect(ctx, x0 + 3, y0, cell_w - 6, cell_h - 6, 12)
            ctx.set_source_rgba(1, 1, 1, 0.8)
            ctx.fill()
            ctx.save()
            ctx.translate(x0 + cell_w / 2, y0 + 132)
            ctx.scale(scale, scale)
            stars.draw_figure(look, ctx)
            ctx.restore()
            _label(ctx, f"Lv{level} {row['_petName']}", 12, x0 + cell_w / 2, y0 + 150, bold=True)
            _label(ctx, row["_titleName"], 11, x0 + cell_w / 2, y0 + 164)
    return png_bytes(surface)


def kit_sheet(atlases):
    """Every sprite of the UI atlases at half size, named, atlas by atlas."""
    cell, scale, width = 96, 0.5, 1200
    columns = (width - 20) // cell
    layout = []
    y = 10
    for atlas in atlases:
        layout.append(("title", atlas.path, y))
        y += 30
        sprites = sorted(atlas.sprites, key=lambda s: s.name)
        for i, sprite in enumerate(sprites):
            layout.append(("sprite", sprite, (10 + (i % columns) * cell, y + (i // columns) * (cell + 14))))
        y += math.ceil(len(sprites) / columns) * (cell + 14) + 8
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, y)
    ctx = cairo.Context(surface)
    ctx.set_source_rgba(*BACKGROUND)
    ctx.paint()
    for kind, item, where in layout:
        if kind == "title":
            _label(ctx, item, 16, width / 2, where + 20, bold=True)
            continue
        x, y0 = where
        bx, by, bw, bh = item.bounds
        fit = min(scale, (cell - 10) / bw, (cell - 10) / bh)
        ctx.new_path()
        rounded_rect(ctx, x + 3, y0, cell - 6, cell - 6, 8)
        ctx.set_source_rgba(0.85, 0.82, 0.9, 1)
        ctx.fill()
        ctx.save()
        ctx.translate(x + cell / 2 - bw * fit / 2, y0 + (cell - 6) / 2 - bh * fit / 2)
        ctx.scale(fit, fit)
        ctx.translate(-bx, -by)
        ctx.set_source_surface(item.recording, 0, 0)
        ctx.paint()
        ctx.restore()
        _label(ctx, item.name, 10, x + cell / 2, y0 + cell + 6)
    return png_bytes(surface)
