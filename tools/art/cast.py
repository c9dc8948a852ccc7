"""Who the 60 stars are: one look per level and sex, read with the star table's rows.

A level's tier shows in its outfit and in what it carries:
    trainee (1-6)      casual clothes in soft colours, natural hair
    idol (7-12)        stage outfits in candy colours, microphones and headsets
    star (13-18)       sparkling jackets, sunglasses, guitars, bolder hair colours
    superstar (19-24)  white, royal and gold, bow ties and gowns, medals and trophies
    legend (25-30)     capes, crowns, and from level 26 a stage-light halo behind them
Within a tier the accessories grow level by level, and no two stars share hair and outfit.
"""

from dataclasses import dataclass

from canvas import rgb

TIERS = ["trainee", "idol", "star", "superstar", "legend"]

SKIN = [rgb("#ffe3cf"), rgb("#ffd9c0"), rgb("#f6cba8"), rgb("#ffe8d8"), rgb("#f0c09a")]

# Hair colours by name, natural ones first.
HAIR = {
    "black": rgb("#3b3346"), "dark": rgb("#4e3b36"), "brown": rgb("#7a4f38"), "chestnut": rgb("#a0603e"),
    "caramel": rgb("#c98a52"), "honey": rgb("#e3b062"), "blonde": rgb("#f3d483"), "platinum": rgb("#f1ead6"),
    "silver": rgb("#cfd3e6"), "ash": rgb("#8f93a8"), "pink": rgb("#f59ac0"), "rose": rgb("#e4627f"),
    "red": rgb("#c8453f"), "copper": rgb("#d9773f"), "lavender": rgb("#b7a1e8"), "violet": rgb("#7d5cc4"),
    "navy": rgb("#3d4f8c"), "blue": rgb("#5d8fe0"), "mint": rgb("#7fd6c0"), "teal": rgb("#3c9b9b"),
    "white": rgb("#fbf7f2"), "gold": rgb("#f0c24a"),
}
EYES = {
    "brown": rgb("#8a5a3c"), "amber": rgb("#d08a2c"), "green": rgb("#4f9a5b"), "blue": rgb("#4d7fd0"),
    "violet": rgb("#8a62c8"), "pink": rgb("#d0568c"), "red": rgb("#c0443c"), "gold": rgb("#d8a52a"),
    "teal": rgb("#2e9a9a"), "grey": rgb("#6d7486"),
}


@dataclass
class Look:
    level: int
    sex: int                 # 0 male, 1 female (the table's sexes)
    hair: str                # back hair: short, nape, long, twintails, ponytail, bun, bob, tied, wavy, braid
    fringe: str              # front hair: straight, side, curtain, spiky, messy, quiff, bowl, wisps
    hair_colour: str
    eyes: str
    skin: int
    top: str                 # tee, hoodie, sailor, jacket, idol, sparkle, suit, tux, dress, gown, robe, coat
    top_colour: str
    accent: str              # trims, prints, inner shirt
    bottom: str              # pants, shorts, skirt, gown (hidden legs)
    bottom_colour: str
    shoes: str
    head: tuple = ()         # cap, clip, bow, flower, beret, headset, shades, shades_up, laurel, tiara, crown, pin
    neck: tuple = ()         # lanyard, headphones, bowtie, tie, medal, necklace, badge, scarf
    prop: str = ""           # mic, script, clapper, lightstick, guitar, trophy, rose, fan, sceptre
    mouth: str = "smile"     # smile, open, cat, grin
    cape: str = ""           # a cape's colour, for legends
    halo: float = 0          # strength of the stage-light halo (0: none)
    sparkles: int = 0        # twinkles around the figure

    @property
    def tier(self):
        return (self.level - 1) // 6

    @property
    def prefix(self):
        return "w" if self.sex == 1 else "n"

    @property
    def folder(self):
        return "female" if self.sex == 1 else "male"

    @property
    def path(self):
        """The skeleton's asset path, as the board builds it."""
        return f"Spin/{self.folder}/{self.level}/{self.prefix}{self.level}_SkeletonData"

    @property
    def atlas_path(self):
        return f"Spin/{self.folder}/{self.level}/{self.prefix}{self.level}"


def _m(level, hair, fringe, hc, eyes, skin, top, tc, acc, bottom, bc, shoes, **kw):
    return Look(level, 0, hair, fringe, hc, eyes, skin, top, tc, acc, bottom, bc, shoes, **kw)


def _f(level, hair, fringe, hc, eyes, skin, top, tc, acc, bottom, bc, shoes, **kw):
    return Look(level, 1, hair, fringe, hc, eyes, skin, top, tc, acc, bottom, bc, shoes, **kw)


# Colours are "#rrggbb" texts; hair and eyes are the names above.
LOOKS = [
    # trainee: t-shirts, hoodies, school uniforms and the first little extras
    _m(1, "short", "messy", "black", "brown", 0, "tee", "#8fd3f4", "#ffffff", "pants", "#5b6f9c", "#f4f4f4", mouth="grin"),
    _f(1, "bob", "straight", "dark", "brown", 1, "tee", "#ffb7c9", "#ffffff", "skirt", "#7d8fc9", "#ff8fa8"),
    _m(2, "short", "side", "brown", "amber", 2, "hoodie", "#9ad9a4", "#ffffff", "pants", "#56607a", "#ffb35c", neck=("lanyard",)),
    _f(2, "ponytail", "side", "chestnut", "amber", 0, "hoodie", "#ffd58a", "#ffffff", "shorts", "#6d7fb0", "#ffffff", neck=("lanyard",), mouth="open"),
    _m(3, "nape", "curtain", "dark", "brown", 3, "tee", "#f7a58c", "#fff3c4", "pants", "#3f4f6e", "#ffffff", head=("cap",), prop="script"),
    _f(3, "long", "straight", "black", "violet", 3, "sailor", "#ffffff", "#5b7bd6", "skirt", "#5b7bd6", "#6a4a3a", head=("clip",), prop="script"),
    _m(4, "short", "spiky", "chestnut", "green", 1, "hoodie", "#6f8fe0", "#ffdf6b", "shorts", "#40495e", "#ff6b6b", neck=("headphones",)),
    _f(4, "twintails", "wisps", "caramel", "green", 1, "tee", "#c9b6ff", "#fff08a", "skirt", "#ff9fc0", "#ffffff", head=("bow",), mouth="cat"),
    _m(5, "short", "quiff", "honey", "blue", 0, "jacket", "#ffcf5c", "#ffffff", "pants", "#2f3b55", "#ffffff", neck=("lanyard",), mouth="open"),
    _f(5, "bun", "wisps", "brown", "pink", 2, "jacket", "#7fd6c0", "#fff7e8", "skirt", "#ffe08a", "#ff8fa8", head=("flower",), neck=("lanyard",)),
    _m(6, "nape", "side", "brown", "amber", 2, "jacket", "#5db3a8", "#f2efe6", "pants", "#4a3f5e", "#e05a5a", neck=("headphones",), prop="script"),
    _f(6, "wavy", "side", "honey", "amber", 0, "dress", "#9fd2ff", "#ffffff", "skirt", "#9fd2ff", "#ffffff", head=("clip",), prop="script", mouth="open"),
    # idol: stage outfits and microphones
    _m(7, "short", "spiky", "navy", "blue", 1, "idol", "#4fa3ff", "#ffe45c", "pants", "#ffffff", "#2f3b55", prop="mic", mouth="open"),
    _f(7, "twintails", "straight", "pink", "pink", 1, "idol", "#ff7fb0", "#ffffff", "skirt", "#ff7fb0", "#ffffff", head=("bow",), prop="mic", mouth="open"),
    _m(8, "short", "curtain", "teal", "teal", 3, "idol", "#ff8a5c", "#ffffff", "pants", "#3a3550", "#ffffff", head=("headset",), mouth="grin"),
    _f(8, "ponytail", "wisps", "blonde", "blue", 0, "idol", "#7fe0d0", "#ffffff", "skirt", "#5bb8e8", "#ffffff", head=("headset",), mouth="cat"),
    _m(9, "nape", "messy", "copper", "amber", 0, "jacket", "#ffffff", "#ff6b8a", "pants", "#445077", "#ff6b8a", prop="clapper", neck=("badge",)),
    _f(9, "bob", "curtain", "violet", "violet", 2, "jacket", "#ffe066", "#ff7f9f", "skirt", "#7b6cd9", "#ffffff", prop="clapper", head=("clip",)),
    _m(10, "short", "side", "black", "blue", 2, "jacket", "#3f7be0", "#ffffff", "pants", "#2a2f45", "#ffffff", neck=("badge", "tie"), mouth="grin"),
    _f(10, "long", "side", "chestnut", "green", 1, "dress", "#8fe08a", "#ffffff", "skirt", "#8fe08a", "#ffffff", head=("flower",), neck=("necklace",)),
    _m(11, "short", "quiff", "blue", "blue", 3, "idol", "#c07bff", "#ffe45c", "pants", "#ffffff", "#c07bff", head=("headset",), prop="lightstick", mouth="open"),
    _f(11, "twintails", "wisps", "mint", "teal", 3, "idol", "#ffffff", "#4fd6c0", "skirt", "#4fd6c0", "#ffffff", head=("bow", "headset"), prop="lightstick", mouth="open"),
    _m(12, "nape", "spiky", "rose", "red", 1, "idol", "#ff4f7b", "#ffffff", "pants", "#2d2d44", "#ffffff", head=("headset",), prop="mic", neck=("necklace",), mouth="grin", sparkles=1),
    _f(12, "ponytail", "straight", "lavender", "violet", 0, "idol", "#b48cff", "#ffe45c", "skirt", "#ffffff", "#b48cff", head=("bow",), prop="mic", mouth="open", sparkles=1),
    # star: sparkles, sunglasses and guitars
    _m(13, "short", "side", "silver", "blue", 0, "sparkle", "#4a4a78", "#9fd8ff", "pants", "#23233a", "#ffffff", head=("shades_up",), mouth="grin", sparkles=1),
    _f(13, "long", "curtain", "rose", "pink", 1, "sparkle", "#ff5f8f", "#ffd6e4", "skirt", "#2d2d44", "#ff5f8f", head=("shades_up",), neck=("necklace",), sparkles=1),
    _m(14, "nape", "curtain", "black", "brown", 2, "coat", "#d98c4a", "#fff0d6", "pants", "#3a3050", "#5a3a2a", head=("beret",), prop="clapper", mouth="smile", sparkles=1),
    _f(14, "bob", "straight", "red", "amber", 3, "coat", "#4a6fd9", "#ffffff", "skirt", "#2b2b40", "#d94a4a", head=("beret",), prop="clapper", sparkles=1),
    _m(15, "short", "quiff", "blonde", "teal", 1, "sparkle", "#e04a4a", "#ffd76b", "pants", "#1f1f33", "#ffffff", head=("shades",), neck=("badge",), mouth="grin", sparkles=2),
    _f(15, "wavy", "side", "platinum", "blue", 0, "dress", "#ff8fc7", "#ffd76b", "skirt", "#ff8fc7", "#ffd76b", head=("shades_up",), neck=("badge", "necklace"), sparkles=2),
    _m(16, "nape", "messy", "violet", "violet", 3, "jacket", "#262640", "#b48cff", "pants", "#3a3a5a", "#b48cff", prop="mic", head=("shades_up",), neck=("necklace",), mouth="open", sparkles=2),
    _f(16, "ponytail", "wisps", "blue", "blue", 2, "sparkle", "#5fd0ff", "#ffffff", "skirt", "#24304f", "#ffffff", prop="mic", head=("shades_up",), mouth="open", sparkles=2),
    _m(17, "short", "spiky", "red", "amber", 0, "jacket", "#2f2f45", "#ff5a4a", "pants", "#5a4a3a", "#2f2f45", prop="guitar", head=("shades_up",), mouth="grin", sparkles=2),
    _f(17, "long", "wisps", "ash", "violet", 1, "sparkle", "#8a5cff", "#ffe0ff", "skirt", "#2d2d44", "#8a5cff", prop="guitar", head=("flower",), sparkles=2),
    _m(18, "nape", "side", "platinum", "blue", 2, "coat", "#f2f2f7", "#ffd76b", "pants", "#2f2f45", "#2f2f45", prop="guitar", head=("shades",), neck=("scarf",), mouth="smile", sparkles=3),
    _f(18, "braid", "side", "pink", "pink", 3, "coat", "#ffffff", "#ff9fc7", "skirt", "#ff9fc7", "#ffffff", prop="guitar", head=("shades_up",), neck=("scarf",), sparkles=3),
    # superstar: white, royal and gold
    _m(19, "short", "quiff", "black", "gold", 1, "suit", "#f5f3ee", "#e8b43c", "pants", "#f5f3ee", "#3a2f2a", neck=("bowtie",), mouth="grin", sparkles=2),
    _f(19, "bun", "straight", "black", "gold", 0, "gown", "#e8b43c", "#fff6d8", "gown", "#e8b43c", "#e8b43c", head=("pin",), neck=("necklace",), sparkles=2),
    _m(20, "nape", "side", "chestnut", "green", 3, "suit", "#2f5cb8", "#f0c24a", "pants", "#243f80", "#2a2a3a", neck=("medal", "tie"), mouth="smile", sparkles=2),
    _f(20, "wavy", "curtain", "copper", "green", 2, "gown", "#3fb08a", "#f0c24a", "gown", "#3fb08a", "#f0c24a", neck=("medal",), head=("flower",), sparkles=2),
    _m(21, "short", "spiky", "gold", "amber", 0, "sparkle", "#f0c24a", "#ffffff", "pants", "#ffffff", "#f0c24a", prop="mic", head=("headset",), mouth="open", sparkles=3),
    _f(21, "twintails", "wisps", "gold", "pink", 1, "idol", "#fff2c4", "#f0c24a", "skirt", "#f0c24a", "#ffffff", prop="mic", head=("bow",), mouth="open", sparkles=3),
    _m(22, "nape", "curtain", "navy", "blue", 2, "tux", "#26263c", "#ffffff", "pants", "#26263c", "#111122", neck=("bowtie",), prop="rose", mouth="smile", sparkles=3),
    _f(22, "long", "side", "dark", "red", 3, "gown", "#d83a52", "#ffd0d8", "gown", "#d83a52", "#d83a52", neck=("necklace",), prop="rose", sparkles=3),
    _m(23, "short", "side", "white", "violet", 1, "tux", "#ffffff", "#7d5cc4", "pants", "#ffffff", "#7d5cc4", neck=("bowtie", "medal"), head=("shades_up",), mouth="grin", sparkles=3),
    _f(23, "wavy", "straight", "lavender", "violet", 0, "gown", "#b8a0ff", "#ffffff", "gown", "#b8a0ff", "#ffffff", head=("tiara",), neck=("necklace",), sparkles=3),
    _m(24, "nape", "quiff", "copper", "gold", 3, "suit", "#f0c24a", "#7a3fd0", "pants", "#f0c24a", "#3a2f2a", neck=("bowtie",), prop="trophy", mouth="grin", sparkles=3),
    _f(24, "ponytail", "curtain", "platinum", "gold", 2, "gown", "#fff6d8", "#f0c24a", "gown", "#fff6d8", "#f0c24a", head=("pin",), prop="trophy", neck=("necklace",), sparkles=3),
    # legend: capes, crowns and the stage-light halo
    _m(25, "short", "side", "silver", "gold", 0, "suit", "#f5f3ee", "#f0c24a", "pants", "#f5f3ee", "#f0c24a", head=("laurel",), neck=("medal",), prop="trophy", cape="#c8453f", mouth="grin", sparkles=3),
    _f(25, "long", "wisps", "honey", "gold", 1, "gown", "#ffffff", "#f0c24a", "gown", "#ffffff", "#f0c24a", head=("laurel",), neck=("medal",), prop="trophy", cape="#5d8fe0", sparkles=3),
    _m(26, "nape", "quiff", "navy", "blue", 2, "tux", "#1f2a55", "#f0c24a", "pants", "#1f2a55", "#f0c24a", head=("shades",), neck=("bowtie",), cape="#1f2a55", halo=0.5, mouth="smile", sparkles=3),
    _f(26, "wavy", "side", "rose", "pink", 3, "gown", "#ff5f8f", "#f0c24a", "gown", "#ff5f8f", "#f0c24a", head=("tiara",), neck=("necklace",), cape="#ffffff", halo=0.5, sparkles=3),
    _m(27, "short", "spiky", "platinum", "violet", 1, "coat", "#6a3fc0", "#f0c24a", "pants", "#2f2350", "#f0c24a", head=("laurel",), prop="trophy", cape="#6a3fc0", halo=0.65, mouth="grin", sparkles=4),
    _f(27, "braid", "curtain", "silver", "teal", 0, "gown", "#3fc0c0", "#ffffff", "gown", "#3fc0c0", "#ffffff", head=("tiara",), prop="fan", cape="#2e7f9a", halo=0.65, sparkles=4),
    _m(28, "nape", "side", "red", "red", 3, "robe", "#c8303c", "#f0c24a", "pants", "#7a1f2a", "#f0c24a", head=("crown",), prop="fan", cape="#7a1f2a", halo=0.8, mouth="smile", sparkles=4),
    _f(28, "long", "straight", "black", "red", 2, "robe", "#ffffff", "#d83a52", "gown", "#ffd0d8", "#d83a52", head=("crown",), prop="fan", cape="#d83a52", halo=0.8, sparkles=4),
    _m(29, "tied", "curtain", "white", "gold", 0, "robe", "#f5f3ee", "#f0c24a", "pants", "#e8dcc0", "#f0c24a", head=("crown",), prop="sceptre", cape="#3d4f8c", halo=0.9, mouth="grin", sparkles=5),
    _f(29, "wavy", "wisps", "gold", "gold", 1, "gown", "#f0c24a", "#ffffff", "gown", "#fff2c4", "#f0c24a", head=("crown",), prop="sceptre", cape="#7d5cc4", halo=0.9, sparkles=5),
    _m(30, "tied", "spiky", "gold", "gold", 1, "coat", "#ffffff", "#f0c24a", "pants", "#f0c24a", "#ffffff", head=("crown",), neck=("medal",), prop="trophy", cape="#b8202c", halo=1.0, mouth="grin", sparkles=6),
    _f(30, "long", "side", "platinum", "violet", 0, "gown", "#fff6d8", "#f0c24a", "gown", "#ffffff", "#f0c24a", head=("crown",), neck=("necklace",), prop="sceptre", cape="#5a2fb0", halo=1.0, sparkles=6),
]


def cast(rows):
    """The looks of the table's star rows, keyed by row id; every row must have one."""
    by_key = {(look.level, look.sex): look for look in LOOKS}
    if len(by_key) != len(LOOKS):
        raise ValueError("two looks for one level and sex")
    looks = {}
    for row in rows:
        key = (row["_level"], row["_sex"])
        if key not in by_key:
            raise ValueError(f"no look for the star of level {key[0]}, sex {key[1]}")
        looks[row["_id"]] = by_key[key]
    return looks
