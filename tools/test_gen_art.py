#!/usr/bin/env python3
"""The art tool's own rules: the music loops without a click, effects end cleanly, packed sprites
never overlap, every star has a look of its own, the logo's glow stays inside its picture, and
the committed-file check finds every kind of out-of-date file."""

import array
import io
import os
import subprocess
import sys
import tempfile
import unittest
import wave
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import gen_art as g  # noqa: E402
import cast  # noqa: E402  (tools/art, put on the path by gen_art)
import canvas  # noqa: E402
import sound  # noqa: E402
import ui  # noqa: E402
from PIL import Image  # noqa: E402


class Loop(unittest.TestCase):
    def test_the_loop_is_the_second_pass_and_its_end_runs_into_its_start(self):
        # a render played twice whose passes differ a little, as reverb and ringing notes make them
        frames = 1000
        samples = array.array("h", [((i // 2) * 7 + (3 if i >= 2 * frames else 0)) % 2000 for i in range(4 * frames + 200)])
        out = sound.loop_of(samples, frames, blend_frames=64)
        self.assertEqual(len(out), 2 * frames)
        self.assertEqual(out[0:2], samples[2 * frames:2 * frames + 2], "it starts at the second pass")
        self.assertEqual(out[-2:], samples[2 * frames - 2:2 * frames],
                         "it ends on the frame that comes just before the second pass's start")
        self.assertEqual(out[100:200], samples[2 * frames + 100:2 * frames + 200], "the middle is untouched")

    def test_the_committed_music_has_no_jump_at_its_seam(self):
        with tempfile.TemporaryDirectory() as work:
            wav = os.path.join(work, "bgm.wav")
            subprocess.run(["oggdec", "-Q", "-o", wav, str(g.ROOT / "assets/keyed/Common/Audio/bgm.ogg")], check=True)
            with wave.open(wav, "rb") as f:
                self.assertGreaterEqual(f.getnframes() / f.getframerate(), 60)
                s = array.array("h")
                s.frombytes(f.readframes(f.getnframes()))
        steps = sorted(abs(s[i + 2] - s[i]) for i in range(0, len(s) - 2, 2))
        p99 = steps[int(len(steps) * 0.99)]
        for channel in (0, 1):
            self.assertLessEqual(abs(s[channel] - s[len(s) - 2 + channel]), p99,
                                 "the last frame steps into the first no further than the tune steps anywhere")

    def test_an_effect_loses_its_trailing_silence_and_fades_to_zero(self):
        tone = array.array("h", [3000 if (i // 20) % 2 else -3000 for i in range(8000)] + [0] * 20000)
        out = sound.trimmed(tone, fade_frames=500)
        self.assertEqual(len(out), 8000 + 1000)
        self.assertEqual(out[-1], 0)
        self.assertEqual(out[:7000], tone[:7000])


class Packing(unittest.TestCase):
    def test_packed_sprites_stay_inside_their_texture_and_never_overlap(self):
        def box(w, h):
            return lambda c: (c.rectangle(0, 0, w, h), c.fill())
        mixed = [canvas.record(f"s{i}", box(5 + i * 13 % 70, 9 + i * 7 % 50)) for i in range(40)]
        for atlas in ui.atlases() + [canvas.Atlas("mixed", mixed, width=256)]:
            height = canvas.pack(atlas.sprites, atlas.scale, atlas.width)
            rects = [s.rect for s in atlas.sprites]
            for x, y, w, h in rects:
                self.assertTrue(0 <= x and x + w <= atlas.width and 0 <= y and y + h <= height, atlas.path)
            for i, a in enumerate(rects):
                for b in rects[i + 1:]:
                    apart = a[0] + a[2] <= b[0] or b[0] + b[2] <= a[0] or a[1] + a[3] <= b[1] or b[1] + b[3] <= a[1]
                    self.assertTrue(apart, f"{atlas.path}: {a} overlaps {b}")

    def test_an_atlas_refuses_a_sprite_named_twice_or_wider_than_itself(self):
        def box(w, h):
            return lambda c: (c.rectangle(0, 0, w, h), c.fill())
        with self.assertRaisesRegex(ValueError, "twice"):
            canvas.Atlas("x", [canvas.record("a", box(10, 10)), canvas.record("a", box(10, 10))]).build()
        with self.assertRaisesRegex(ValueError, "wider"):
            canvas.Atlas("x", [canvas.record("wide", box(600, 10))], width=256).build()

    def test_an_atlas_refuses_a_sliced_sprite_whose_borders_leave_no_middle(self):
        def box(c):
            c.rectangle(0, 0, 40, 20)
            c.fill()
        for border in ((20, 5, 20, 5), (10, 12, 10, 12), (10, 12, 10, 10)):
            with self.subTest(border=border), self.assertRaisesRegex(ValueError, "no middle"):
                canvas.Atlas("x", [canvas.record("s", box, box=(0, 0, 40, 20), border=border)]).build()
        canvas.Atlas("x", [canvas.record("s", box, box=(0, 0, 40, 20), border=(19, 9, 20, 10))]).build()


class Pictures(unittest.TestCase):
    def test_the_logo_fades_out_inside_its_picture(self):
        # A glow cut off by the picture's edges shows as a faint box over the loading page.
        atlas = next(a for a in ui.atlases() if a.path == "Loading/loading")
        files = atlas.build()
        picture = Image.open(io.BytesIO(files[atlas.path + ".png"])).convert("RGBA")
        x, y, w, h = atlas.sprite("logo").rect
        logo = picture.crop((x, y, x + w, y + h))
        edges = [(i, 0) for i in range(w)] + [(i, h - 1) for i in range(w)] + \
                [(0, j) for j in range(h)] + [(w - 1, j) for j in range(h)]
        self.assertEqual(max(logo.getpixel(p)[3] for p in edges), 0)


class Cast(unittest.TestCase):
    def test_every_star_of_the_table_has_a_look_no_other_star_shares(self):
        rows = g.star_rows()
        looks = cast.cast(rows)
        self.assertEqual(len(looks), len(rows))
        faces = [(l.hair, l.fringe, l.hair_colour, l.top, l.top_colour) for l in looks.values()]
        self.assertEqual(len(set(faces)), len(faces))
        for row in rows:
            look = looks[row["_id"]]
            self.assertEqual((look.level, look.sex), (row["_level"], row["_sex"]))

    def test_a_star_row_without_a_look_is_named(self):
        rows = g.star_rows() + [{"_id": 310, "_level": 31, "_sex": 0}]
        with self.assertRaisesRegex(ValueError, "level 31, sex 0"):
            cast.cast(rows)


class Check(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.root = Path(self.work.name)
        self.saved = g.ROOT
        g.ROOT = self.root
        self.files = {"assets/keyed/Spin/male/1/n1.png": b"png", "assets/keyed/Common/common.png": b"ui"}
        g.write(self.files, prune=False)

    def tearDown(self):
        g.ROOT = self.saved
        self.work.cleanup()

    def test_files_as_made_pass(self):
        self.assertTrue(g.check(self.files))

    def test_a_missing_a_changed_and_a_stale_file_each_fail(self):
        cases = [
            ("missing", lambda: (self.root / "assets/keyed/Common/common.png").unlink()),
            ("changed", lambda: (self.root / "assets/keyed/Spin/male/1/n1.png").write_bytes(b"PNG")),
            ("stale", lambda: (self.root / "assets/keyed/Spin/male/2").mkdir() or
             (self.root / "assets/keyed/Spin/male/2/old.png").write_bytes(b"old")),
        ]
        for name, breakage in cases:
            with self.subTest(name):
                g.write(self.files, prune=True)
                breakage()
                with open(os.devnull, "w") as quiet:
                    saved, sys.stderr = sys.stderr, quiet
                    try:
                        self.assertFalse(g.check(self.files))
                    finally:
                        sys.stderr = saved

    def test_writing_everything_removes_stale_star_files(self):
        stale = self.root / "assets/keyed/Spin/female/9/w9.png"
        stale.parent.mkdir(parents=True)
        stale.write_bytes(b"old")
        g.write(self.files, prune=True)
        self.assertFalse(stale.exists())
        self.assertFalse(stale.parent.exists())
        self.assertTrue(g.check(self.files))


if __name__ == "__main__":
    unittest.main()
