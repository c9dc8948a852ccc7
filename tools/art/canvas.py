"""Drawing helpers over pycairo, sprite packing and the engine's atlas files.

Every picture is drawn as vectors in "art space": units are canvas units of the 720 x 1280
reference screen, x to the right and y DOWN (cairo's way). A sprite is drawn once into a
recording surface, which tells its exact ink bounds; packing then replays it into the atlas
texture at the atlas's scale.
"""

import io
import json
import math
from dataclasses import dataclass, field

import cairo
from PIL import Image

# ---------------------------------------------------------------------------------------------
# Colours
# ---------------------------------------------------------------------------------------------


def rgb(hex_text):
    """'#rrggbb' or '#rrggbbaa' as a tuple of floats in 0..1 (alpha included)."""
    h = hex_text.lstrip("#")
    values = [int(h[i:i + 2], 16) / 255 for i in range(0, len(h), 2)]
    return tuple(values) if len(values) == 4 else (*values, 1.0)


def mix(a, b, t):
    """The colour t of the way from a to b."""
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def shade(c, t):
    """Darker by t (0..1), towards a cool purple so shadows stay lively."""
    return mix(c, (0.16, 0.10, 0.24, c[3]), t)


def tint(c, t):
    """Lighter by t (0..1)."""
    return mix(c, (1, 1, 1, c[3]), t)


def alpha(c, a):
    return (c[0], c[1], c[2], a)


INK = rgb("#3a2a48")  # the outline colour every sprite shares


def outline_of(c):
    """Outlines are the fill's own colour darkened towards the shared ink."""
    return mix(shade(c, 0.55), INK, 0.55)


# ---------------------------------------------------------------------------------------------
# Paths and fills
# ---------------------------------------------------------------------------------------------


def rounded_rect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2, h / 2))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def star_path(ctx, cx, cy, r_out, r_in, points=5, turn=-math.pi / 2):
    ctx.new_sub_path()
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = turn + i * math.pi / points
        ctx.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()


def smooth_closed(ctx, points, tension=0.5):
    """A closed Catmull-Rom curve through the points, as cubic Béziers."""
    n = len(points)
    ctx.new_sub_path()
    ctx.move_to(*points[0])
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        ctx.curve_to(*c1, *c2, *p2)
    ctx.close_path()


def vgrad(y0, y1, top, bottom):
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgba(0, *top)
    g.add_color_stop_rgba(1, *bottom)
    return g


def soft_fill(ctx, colour, y0, y1, light=0.16, dark=0.10):
    """Fills the current path with a gentle top-lit gradient of the colour, keeping the path."""
    ctx.set_source(vgrad(y0, y1, tint(colour, light), shade(colour, dark)))
    ctx.fill_preserve()


def ink(ctx, colour=None, width=2.4, fill=None):
    """Strokes the current path with the outline colour (of `fill` when given) and clears it."""
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(width)
    ctx.set_source_rgba(*(colour or (outline_of(fill) if fill else INK)))
    ctx.stroke()


def fill_ink(ctx, colour, width):
    """Fills the current path flat and outlines it in the colour's own outline."""
    ctx.set_source_rgba(*colour)
    ctx.fill_preserve()
    ink(ctx, width=width, fill=colour)


def paint_shape(ctx, build, colour, y0, y1, width=2.4, light=0.16, dark=0.10, line=None):
    """Builds a path, fills it softly, outlines it."""
    ctx.new_path()
    build(ctx)
    soft_fill(ctx, colour, y0, y1, light, dark)
    ink(ctx, line or outline_of(colour), width)


def outlined_stroke(ctx, build, width, colour, line=None):
    """Strokes a path built twice: wide in the outline colour, then in the colour over it; round
    ends and joins make limbs, stands and straps with a clean outline."""
    for w, c in ((width + 2 * 2.4, line or outline_of(colour)), (width, colour)):
        ctx.new_path()
        build(ctx)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(w)
        ctx.set_source_rgba(*c)
        ctx.stroke()


def flat(ctx, build, colour):
    ctx.new_path()
    build(ctx)
    ctx.set_source_rgba(*colour)
    ctx.fill()


def shadow_inside(ctx, clip_build, shadow_build, colour, amount=0.22):
    """A cel shadow: shadow_build filled in a darker colour, clipped to clip_build."""
    ctx.save()
    ctx.new_path()
    clip_build(ctx)
    ctx.clip()
    ctx.new_path()
    shadow_build(ctx)
    ctx.set_source_rgba(*alpha(shade(colour, 0.5), amount))
    ctx.fill()
    ctx.restore()


def radial_glow(ctx, cx, cy, r, colour, inner=1.0, ry=None):
    """A light fading out to nothing at radius r; an ellipse r wide and ry high when ry is given,
    so that a glow drawn to fit its picture never shows the picture's edges."""
    ctx.save()
    if ry is not None:
        ctx.translate(cx, cy)
        ctx.scale(1, ry / r)
        cx = cy = 0
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
    g.add_color_stop_rgba(0, *alpha(colour, colour[3] * inner))
    g.add_color_stop_rgba(0.45, *alpha(colour, colour[3] * inner * 0.45))
    g.add_color_stop_rgba(1, *alpha(colour, 0))
    ctx.set_source(g)
    ctx.new_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()


def sparkle(ctx, cx, cy, r, colour, waist=0.16):
    """A four-pointed twinkle."""
    k = waist
    pts = [(0, -1), (k, -k), (1, 0), (k, k), (0, 1), (-k, k), (-1, 0), (-k, -k)]
    ctx.new_path()
    for p in pts:
        ctx.line_to(cx + p[0] * r, cy + p[1] * r)
    ctx.close_path()
    ctx.set_source_rgba(*colour)
    ctx.fill()


FONT = "WenQuanYi Micro Hei"  # fonts-wqy-microhei, which the game ships with too


def use_font(ctx, size, bold=True):
    """The CJK font, unhinted, so text draws the same at any size and on any machine."""
    ctx.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    options = cairo.FontOptions()
    options.set_hint_style(cairo.HINT_STYLE_NONE)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    ctx.set_font_options(options)


def text_path(ctx, text, size, cx, cy, bold=True):
    """The text's outline as the current path, centred at (cx, cy)."""
    use_font(ctx, size, bold)
    xb, yb, w, h, _, _ = ctx.text_extents(text)
    ctx.new_path()
    ctx.move_to(cx - w / 2 - xb, cy - h / 2 - yb)
    ctx.text_path(text)


# ---------------------------------------------------------------------------------------------
# Sprites and atlases
# ---------------------------------------------------------------------------------------------


@dataclass
class Sprite:
    """A drawn picture: its recording, its ink bounds in art space, how the engine slices it."""
    name: str
    recording: cairo.RecordingSurface
    bounds: tuple  # x, y, w, h in art units
    border: tuple = None  # left, bottom, right, top in art units (sliced pictures)
    rect: tuple = None  # x, y, w, h in texture pixels, once packed

    @property
    def centre(self):
        x, y, w, h = self.bounds
        return (x + w / 2, y + h / 2)


def record(name, draw, box=None, border=None):
    """Draws a sprite. `box` fixes its bounds (x, y, w, h) instead of the ink's: UI pictures
    keep the size they were designed at, star parts are trimmed to their ink."""
    surface = cairo.RecordingSurface(cairo.CONTENT_COLOR_ALPHA, None)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_GRAY)
    draw(ctx)
    if box is None:
        x, y, w, h = surface.ink_extents()
        x0, y0 = math.floor(x) - 1, math.floor(y) - 1
        box = (x0, y0, math.ceil(x + w) + 1 - x0, math.ceil(y + h) + 1 - y0)
    return Sprite(name, surface, box, border)


def pack(sprites, scale, width, padding=2):
    """Shelf-packs the sprites (tallest first, then by name) into a texture `width` pixels wide;
    answers the texture's height. Each sprite gets its pixel rectangle."""
    order = sorted(sprites, key=lambda s: (-math.ceil(s.bounds[3] * scale), s.name))
    x = y = shelf = padding
    shelf = 0
    for s in order:
        w, h = math.ceil(s.bounds[2] * scale), math.ceil(s.bounds[3] * scale)
        if w + 2 * padding > width:
            raise ValueError(f"sprite {s.name} ({w} px) is wider than its atlas ({width} px)")
        if x + w + padding > width:
            x, y, shelf = padding, y + shelf + padding, 0
        s.rect = (x, y, w, h)
        x += w + padding
        shelf = max(shelf, h)
    return y + shelf + padding


def render(sprites, scale, size):
    """Replays the packed sprites into one ARGB surface."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, *size)
    ctx = cairo.Context(surface)
    for s in sprites:
        x, y, w, h = s.rect
        ctx.save()
        ctx.rectangle(x, y, w, h)
        ctx.clip()
        ctx.translate(x, y)
        ctx.scale(scale, scale)
        ctx.translate(-s.bounds[0], -s.bounds[1])
        ctx.set_source_surface(s.recording, 0, 0)
        ctx.paint()
        ctx.restore()
    return surface


def png_bytes(surface, sliced=()):
    """The surface as a palette PNG: 256 colours with their alphas, dithered, which keeps flat
    art looking the same at a third of the size. The same pixels give the same bytes.

    `sliced` lists (rect, border) in pixels of the sliced sprites on it: their middle parts
    stretch, and a dither pattern stretched by a fraction turns into stripes. So where the
    drawing is flat along a stretching direction, one line of the dithered picture is repeated
    along it instead."""
    surface.flush()
    w, h = surface.get_width(), surface.get_height()
    image = Image.frombuffer("RGBA", (w, h), bytes(surface.get_data()), "raw", "BGRa", surface.get_stride(), 1)
    quantized = image.quantize(colors=256, method=Image.Quantize.LIBIMAGEQUANT, dither=Image.Dither.FLOYDSTEINBERG)
    for rect, border in sliced:
        flatten_stretch(image, quantized, rect, border)
    out = io.BytesIO()
    quantized.save(out, format="PNG", optimize=True)
    return out.getvalue()


def flatten_stretch(drawn, quantized, rect, border, tolerance=2):
    """In each row of the sprite at `rect` whose stretching columns are flat in the drawing
    (`drawn`, before quantizing), repeats the quantized middle column's pixel along the whole
    flat run, into the borders as far as the drawing stays that colour, so the border beside it
    shows no other pattern; the same down the stretching rows. `border` is left, bottom, right,
    top."""
    x, y, w, h = rect
    left, bottom, right, top = border
    src, dst = drawn.load(), quantized.load()

    def close(p, q):
        return max(abs(a - b) for a, b in zip(src[p], src[q])) <= tolerance

    def flatten(line, length, start, end):
        """`line(i)` is the pixel i of `length` along the row or column; [start, end) stretches."""
        reference = line(start)
        if not all(close(line(i), reference) for i in range(start, end)):
            return
        while start > 0 and close(line(start - 1), reference):
            start -= 1
        while end < length and close(line(end), reference):
            end += 1
        value = dst[line((start + end) // 2)]
        for i in range(start, end):
            dst[line(i)] = value

    if left or right:
        for row in range(y, y + h):
            flatten(lambda i: (x + i, row), w, left, w - right)
    if top or bottom:
        for col in range(x, x + w):
            flatten(lambda i: (col, y + i), h, top, h - bottom)


def _compact(value, indent):
    """JSON with objects one member a line and short arrays (keys, rectangles) on one line."""
    pad = " " * indent
    if isinstance(value, dict):
        flat = all(not isinstance(v, (dict, list)) or (isinstance(v, list) and len(v) <= 4 and
                   all(not isinstance(x, (dict, list)) for x in v)) for v in value.values())
        line = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
        if flat and len(line) <= 100:
            return line
        items = [f"{pad} {json.dumps(k, ensure_ascii=False)}: {_compact(v, indent + 1)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        scalars = all(not isinstance(v, (dict, list)) for v in value)
        rows = all(isinstance(v, list) and all(not isinstance(x, (dict, list)) for x in v) for v in value)
        if scalars:
            return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
        if rows:  # keyframes: tight, one animation track a line
            return json.dumps(value, ensure_ascii=False, separators=(",", ":"))
        items = [f"{pad} {_compact(v, indent + 1)}" for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(value, ensure_ascii=False)


def json_bytes(value):
    return (_compact(value, 0) + "\n").encode("utf-8")


@dataclass
class Atlas:
    """One sprite atlas: `path` without extension under the keyed folder ("Task/task")."""
    path: str
    sprites: list
    scale: float = 1.0
    width: int = 512
    files: dict = field(default_factory=dict)

    def build(self):
        names = [s.name for s in self.sprites]
        if len(set(names)) != len(names):
            raise ValueError(f"atlas {self.path} names a sprite twice")
        height = pack(self.sprites, self.scale, self.width)
        surface = render(self.sprites, self.scale, (self.width, height))
        base = self.path.rsplit("/", 1)[-1]
        entries, sliced = [], []
        for s in sorted(self.sprites, key=lambda s: s.name):
            entry = {"name": s.name, "rect": list(s.rect)}
            if s.border:
                border = [round(b * self.scale) for b in s.border]
                _, _, w, h = s.rect
                # A middle part of no width (or height) cannot stretch: the engine would leave
                # a gap, or draw the part mirrored where the borders overlap.
                if border[0] + border[2] >= w or border[1] + border[3] >= h:
                    raise ValueError(f"sprite {s.name}: its borders {border} leave no middle of its {w} x {h} pixels to stretch")
                entry["border"] = border
                sliced.append((s.rect, border))
            entries.append(entry)
        self.files = {
            self.path + ".png": png_bytes(surface, sliced),
            self.path + ".atlas.json": json_bytes({"texture": base + ".png", "size": [self.width, height],
                                                   "sprites": entries}),
        }
        return self.files

    def sprite(self, name):
        return next(s for s in self.sprites if s.name == name)


def texture(path, size, draw, scale=1.0):
    """A whole picture (no atlas): `path` + ".png", drawn over art space (0, 0)-(size)."""
    w, h = size
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, round(w * scale), round(h * scale))
    ctx = cairo.Context(surface)
    ctx.scale(scale, scale)
    draw(ctx)
    return {path + ".png": png_bytes(surface)}
