"""The music and the sound effects: notes written here as MIDI, played by fluidsynth through
the General MIDI sound font, trimmed or looped, and encoded as Ogg Vorbis by oggenc.

The background music is 32 bars at 120 beats a minute (64 s). It is rendered twice over and the
second pass is kept: its opening already carries the reverb and the ringing notes of the bars
before it, so its end runs into its start without a click; the last few milliseconds blend into
the first pass's same moment to be sure.
"""

import array
import os
import subprocess
import tempfile
import wave

import mido

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 44100
TPB = 480                # MIDI ticks a beat
BPM = 120
BAR = 4 * TPB
E = TPB // 2             # an eighth note
DRUMS = 9                # the General MIDI percussion channel

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(name):
    """'C5' -> 72, 'F#4' -> 66."""
    base = NOTE[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        base, rest = base + 1, rest[1:]
    elif rest.startswith("b"):
        base, rest = base - 1, rest[1:]
    return 12 * (int(rest) + 1) + base


class Score:
    """Notes on channels as (tick, channel, note, velocity, length); programs per channel."""

    def __init__(self, bpm=BPM):
        self.bpm = bpm
        self.programs = {}
        self.notes = []

    def program(self, channel, program):
        self.programs[channel] = program

    def note(self, tick, channel, note, velocity, length):
        self.notes.append((round(tick), channel, note if isinstance(note, int) else pitch(note), velocity, round(length)))

    def save(self, path):
        events = []
        for tick, channel, note, velocity, length in self.notes:
            events.append((tick, 1, mido.Message("note_on", channel=channel, note=note, velocity=velocity)))
            events.append((tick + length, 0, mido.Message("note_off", channel=channel, note=note, velocity=0)))
        events.sort(key=lambda e: (e[0], e[1], e[2].channel, e[2].note))
        track = mido.MidiTrack()
        track.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(self.bpm), time=0))
        for channel, program in sorted(self.programs.items()):
            track.append(mido.Message("program_change", channel=channel, program=program, time=0))
        now = 0
        for tick, _, message in events:
            track.append(message.copy(time=tick - now))
            now = tick
        track.append(mido.MetaMessage("end_of_track", time=TPB))
        midi = mido.MidiFile(ticks_per_beat=TPB)
        midi.tracks.append(track)
        midi.save(path)


# ---------------------------------------------------------------------------------------------
# The background music
# ---------------------------------------------------------------------------------------------

CHORDS = {"C": ["C", "E", "G"], "G": ["G", "B", "D"], "Am": ["A", "C", "E"], "F": ["F", "A", "C"],
          "Dm": ["D", "F", "A"], "Em": ["E", "G", "B"]}

# (chord, melody) per bar; a melody is (note or None for a rest, length in eighths).
A = [
    ("C", [("G5", 1), ("E5", 1), ("G5", 2), ("A5", 1), ("G5", 1), ("E5", 2)]),
    ("G", [("D5", 2), ("G5", 1), ("F5", 1), ("E5", 1), ("D5", 1), ("B4", 2)]),
    ("Am", [("C5", 1), ("E5", 1), ("A5", 2), ("G5", 1), ("A5", 1), ("C6", 2)]),
    ("F", [("A5", 3), ("G5", 1), ("F5", 1), ("E5", 1), ("F5", 2)]),
    ("C", [("G5", 1), ("E5", 1), ("G5", 2), ("C6", 1), ("B5", 1), ("A5", 1), ("G5", 1)]),
    ("G", [("F5", 1), ("E5", 1), ("D5", 2), ("G5", 1), ("F5", 1), ("D5", 2)]),
    ("F", [("C5", 1), ("D5", 1), ("E5", 1), ("F5", 1), ("A5", 2), ("G5", 2)]),
    ("G", [("G5", 3), ("F5", 1), ("D5", 2), (None, 2)]),
]
A_END = [
    ("F", [("A5", 1), ("G5", 1), ("F5", 1), ("E5", 1), ("D5", 2), ("G5", 2)]),
    ("C", [("C6", 2), ("G5", 1), ("E5", 1), ("C5", 4)]),
]
B = [
    ("Am", [("E5", 4), ("C5", 2), ("E5", 2)]),
    ("F", [("F5", 3), ("E5", 1), ("F5", 2), ("A5", 2)]),
    ("C", [("G5", 4), ("E5", 2), ("C5", 2)]),
    ("G", [("D5", 3), ("E5", 1), ("D5", 2), ("B4", 2)]),
    ("Am", [("A4", 2), ("C5", 2), ("E5", 2), ("A5", 2)]),
    ("F", [("A5", 3), ("G5", 1), ("F5", 2), ("C5", 2)]),
    ("Dm", [("D5", 2), ("F5", 2), ("A5", 2), ("D6", 2)]),
    ("G", [("B5", 3), ("A5", 1), ("G5", 2), (None, 2)]),
]
SECTIONS = [("A", A), ("A2", A[:6] + A_END), ("B", B), ("A3", A[:6] + A_END)]

MELODY, BELLS, KEYS, BASS, PAD = 0, 1, 2, 3, 4


def tune():
    """The 32 bars, as a score starting at tick 0."""
    score = Score()
    score.program(MELODY, 12)   # marimba
    score.program(BELLS, 9)     # glockenspiel
    score.program(KEYS, 4)      # electric piano
    score.program(BASS, 33)     # finger bass
    score.program(PAD, 48)      # strings
    bar = 0
    for name, bars in SECTIONS:
        for chord, melody in bars:
            start = bar * BAR
            tick = start
            for note, eighths in melody:
                if note:
                    score.note(tick, MELODY, note, 96, eighths * E * 0.9)
                    if name in ("A3", "B"):
                        score.note(tick, BELLS, pitch(note) + 12, 52 if name == "A3" else 40, eighths * E * 0.8)
                tick += eighths * E
            _accompany(score, start, chord, name)
            _drums(score, start, bar, name)
            bar += 1
    return score, bar * BAR


def _accompany(score, start, chord, section):
    root = CHORDS[chord][0]
    low = pitch(root + "2")
    fifth = low + 7
    for offset, note, length in ((0, low, 3), (3, low, 1), (4, fifth, 2), (6, low + 12, 1), (7, fifth, 1)):
        score.note(start + offset * E, BASS, note, 92, length * E * 0.85)
    triad = [pitch(n + "4") for n in CHORDS[chord]]
    triad = [n if n >= pitch("E4") else n + 12 for n in triad]
    for beat in range(4):
        for n in triad:
            score.note(start + beat * TPB + E, KEYS, n, 58, E * 0.6)
    if section == "B":
        for n in triad:
            score.note(start, PAD, n - 12, 46, BAR * 0.98)


def _drums(score, start, bar, section):
    kick, snare, clap, hat, open_hat, tambourine, crash = 36, 38, 39, 42, 46, 54, 49
    for beat in range(4):
        t = start + beat * TPB
        if beat in (0, 2):
            score.note(t, DRUMS, kick, 100, E)
        else:
            score.note(t, DRUMS, snare if section != "B" else clap, 82, E)
            if section == "B":
                score.note(t, DRUMS, tambourine, 60, E)
        for half in (0, 1):
            last = bar % 4 == 3 and beat == 3 and half == 1
            score.note(t + half * E, DRUMS, open_hat if last else hat, 58 if half else 70, E)
    if bar % 4 == 3:
        score.note(start + 3 * TPB + E, DRUMS, kick, 80, E)
    if bar % 8 == 0 and bar > 0:
        score.note(start, DRUMS, crash, 64, BAR)


# ---------------------------------------------------------------------------------------------
# Sound effects: (name, program per channel, notes as (beat, channel, note, velocity, beats))
# ---------------------------------------------------------------------------------------------

EFFECTS = {
    # a light wooden tap with a soft bell on top
    "click": ({0: 8}, [(0, DRUMS, 76, 90, 0.2), (0, 0, "E7", 50, 0.15)]),
    # two become one: a bright rising sweep that lands on a chord
    "merge": ({0: 9, 1: 46}, [(0, 1, "C5", 70, 0.2), (0.06, 1, "E5", 70, 0.2), (0.12, 1, "G5", 70, 0.2), (0, 0, "C6", 90, 0.3),
                              (0.12, 0, "E6", 90, 0.3), (0.24, 0, "G6", 95, 0.3), (0.36, 0, "C7", 110, 0.9),
                              (0.36, 1, "C6", 80, 0.9), (0.36, 1, "E6", 80, 0.9), (0.36, DRUMS, 81, 70, 0.5)]),
    # a new face arrives: a plucked pop and a little ta-da
    "recruit": ({0: 12, 1: 45}, [(0, 1, "G5", 90, 0.2), (0.1, 1, "D6", 90, 0.2), (0.22, 0, "G5", 100, 0.25),
                                 (0.34, 0, "B5", 100, 0.25), (0.46, 0, "D6", 110, 0.6), (0, DRUMS, 75, 80, 0.2)]),
    # the two-note shine of a coin
    "coin": ({0: 80, 1: 9}, [(0, 0, "B5", 80, 0.1), (0.1, 0, "E6", 90, 0.5), (0.1, 1, "E7", 70, 0.5)]),
    # a short brass fanfare over a cymbal
    "reward": ({0: 61, 1: 9, 2: 48}, [(0, 0, "C5", 96, 0.15), (0.16, 0, "E5", 96, 0.15), (0.32, 0, "G5", 100, 0.15),
                                      (0.5, 0, "C6", 112, 1.0), (0.5, 0, "E5", 90, 1.0), (0.5, 0, "G5", 90, 1.0),
                                      (0.5, 2, "C4", 70, 1.0), (0.5, 1, "C7", 70, 0.8), (0.62, 1, "G6", 60, 0.7),
                                      (0.5, DRUMS, 49, 70, 1.2)]),
    # a star climbs a level: a running scale and a ringing chord
    "levelup": ({0: 13, 1: 61, 2: 9}, [(i * 0.08, 0, n, 90 + i * 3, 0.12) for i, n in
                                       enumerate(["C5", "D5", "E5", "F5", "G5", "A5", "B5", "C6"])] +
                [(0.66, 1, "C5", 100, 1.1), (0.66, 1, "E5", 96, 1.1), (0.66, 1, "G5", 96, 1.1), (0.66, 1, "C6", 110, 1.1),
                 (0.66, 2, "G6", 70, 1.0), (0.78, 2, "C7", 70, 1.0), (0.66, DRUMS, 81, 80, 1.0), (0.66, DRUMS, 49, 60, 1.2)]),
    # the cash is on its way: bells ring, coins pour
    "withdraw": ({0: 9, 1: 14, 2: 12}, [(0, 1, "C6", 90, 1.0), (0.02, 1, "G6", 80, 1.0)] +
                 [(0.15 + i * 0.07, 0, n, 80, 0.2) for i, n in enumerate(["E6", "G6", "C7", "E7", "G6", "C7", "E7", "G7"])] +
                 [(0.7, 2, "C5", 100, 0.6), (0.7, 2, "E5", 100, 0.6), (0.7, 2, "G5", 100, 0.6), (0.7, 2, "C6", 110, 0.8),
                  (0, DRUMS, 54, 70, 0.4), (0.7, DRUMS, 81, 70, 0.8)]),
    # a new tab opens: a harp sweeps up
    "unlock": ({0: 46, 1: 9}, [(i * 0.04, 0, n, 80, 0.5) for i, n in
                               enumerate(["C5", "E5", "G5", "C6", "E6", "G6", "C7"])] + [(0.3, 1, "C7", 80, 0.8)]),
    # not enough yet: a soft low bonk
    "denied": ({0: 32}, [(0, 0, "E3", 100, 0.15), (0.16, 0, "C3", 100, 0.3)]),
}


def effect_score(name):
    programs, notes = EFFECTS[name]
    score = Score()
    for channel, program in programs.items():
        score.program(channel, program)
    for beat, channel, note, velocity, beats in notes:
        score.note(beat * TPB, channel, note, velocity, beats * TPB)
    return score


# ---------------------------------------------------------------------------------------------
# Rendering and encoding
# ---------------------------------------------------------------------------------------------


def _run(command):
    try:
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    except FileNotFoundError:
        raise SystemExit(f"{command[0]} is missing: run scripts/install-deps.sh (scripts/packages.txt)") from None


def _render(score, work, name, gain):
    mid = os.path.join(work, name + ".mid")
    wav = os.path.join(work, name + ".wav")
    score.save(mid)
    if not os.path.exists(SOUND_FONT):
        raise SystemExit(f"{SOUND_FONT} is missing: install fluid-soundfont-gm (scripts/install-deps.sh)")
    _run(["fluidsynth", "-ni", "-q", "-C", "0", "-R", "1", "-g", str(gain), "-r", str(RATE), "-T", "wav", "-O", "s16",
          "-F", wav, SOUND_FONT, mid])
    with wave.open(wav, "rb") as f:
        if f.getnchannels() != 2 or f.getsampwidth() != 2 or f.getframerate() != RATE:
            raise RuntimeError(f"fluidsynth wrote {name} in an unexpected format")
        samples = array.array("h")
        samples.frombytes(f.readframes(f.getnframes()))
    return samples


def _write_wav(path, samples):
    with wave.open(path, "wb") as f:
        f.setnchannels(2)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(samples.tobytes())


def _encode(samples, work, name, quality):
    wav = os.path.join(work, name + "-cut.wav")
    ogg = os.path.join(work, name + ".ogg")
    _write_wav(wav, samples)
    # a fixed stream serial number keeps the file the same from run to run
    _run(["oggenc", "-Q", "-q", str(quality), "--serial", "1802", "-o", ogg, wav])
    with open(ogg, "rb") as f:
        return f.read()


def loop_of(samples, loop_frames, blend_frames=512):
    """The second pass of a render played twice: frames [L, 2L), its last frames blended into
    the first pass's, which run straight into frame L, the loop's start."""
    start = loop_frames * 2
    out = samples[start:start + loop_frames * 2]
    for i in range(blend_frames * 2):
        k = len(out) - blend_frames * 2 + i
        w = (i // 2 + 1) / blend_frames
        out[k] = round(out[k] * (1 - w) + samples[k] * w)
    return out


def trimmed(samples, threshold=40, fade_frames=1200, longest=None):
    """The effect without its trailing silence (and no longer than `longest` frames), faded out
    at the end."""
    last = len(samples) - 1
    while last > 0 and abs(samples[last]) < threshold:
        last -= 1
    end = min(len(samples), (last // 2 + 1) * 2 + fade_frames * 2)
    if longest:
        end = min(end, longest * 2)
    out = samples[:end]
    for i in range(min(fade_frames * 2, len(out))):
        k = len(out) - 1 - i
        out[k] = round(out[k] * (i // 2) / fade_frames)
    return out


def normalised(samples, peak=20000):
    """Every effect as loud as the others: its loudest sample at `peak`."""
    loudest = max(max(samples), -min(samples), 1)
    k = peak / loudest
    return array.array("h", (round(v * k) for v in samples))


# Effects that must stay short whatever their notes ring on for.
LONGEST = {"click": 0.22, "denied": 0.45}


def music_length_seconds():
    return 32 * 4 * 60 / BPM


def build():
    """{keyed path: bytes} of every clip."""
    files = {}
    with tempfile.TemporaryDirectory(prefix="star-sound-") as work:
        score, length = tune()
        twice = Score()
        twice.programs = dict(score.programs)
        twice.notes = score.notes + [(t + length, c, n, v, d) for t, c, n, v, d in score.notes]
        samples = _render(twice, work, "bgm", 0.8)
        loop_frames = round(music_length_seconds() * RATE)
        files["Common/Audio/bgm.ogg"] = _encode(loop_of(samples, loop_frames), work, "bgm", 0)
        for name in EFFECTS:
            samples = _render(effect_score(name), work, name, 0.7)
            longest = round(LONGEST[name] * RATE) if name in LONGEST else None
            cut = trimmed(samples, fade_frames=600 if longest else 1200, longest=longest)
            files[f"Common/Audio/{name}.ogg"] = _encode(normalised(cut), work, name, 3)
    return files
