#!/usr/bin/env python3
"""Builds the game's six configuration tables from the formulas and constants below.

    gen_tables.py            write the tables to assets/resources/Ossel/Cfgs/
    gen_tables.py --check    fail when a committed table differs from what this script builds,
                             or when a committed table breaks one of the game's invariants
    gen_tables.py --report   print the design figures (level curve, ladders, pacing)

The design behind the numbers is written down in docs/economy.md. Standard library only.
"""

import argparse
import itertools
import json
import math
import sys
from collections import Counter
from dataclasses import dataclass
from fractions import Fraction
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import table_texts as texts  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
CFG_DIR = ROOT / "assets" / "resources" / "Ossel" / "Cfgs"
SOURCE_NAME = "tools/gen_tables.py"

INT32_MAX = 2**31 - 1
INT64_MAX = 2**63 - 1

# ---------------------------------------------------------------------------------------------
# Design constants (docs/economy.md explains each choice)
# ---------------------------------------------------------------------------------------------

LEVEL_CAP = 30                   # 60 star rows, one male and one female per level
MALE, FEMALE = 0, 1              # the game's star sexes
LEVEL_WORTH = Fraction(11, 5)    # a level earns at least 2.2 times the level below, untrained
                                 # and fully trained alike
FILM_TAB_LEVEL = 8               # the film tab opens with the first level-8 star
INVEST_TAB_LEVEL = 5             # the investment tab opens with the first level-5 star

# Untrained income. Level 1 pays FIRST_PAYOUT every payout_period(FIRST_SPEED) seconds; the
# planned payout period shrinks geometrically towards LAST_SPEED at the top level. Each level
# takes a speed within SPEED_BAND of the plan (never slower than the level below) and the
# smallest payout that earns LEVEL_WORTH times the level below; where that payout would not fit
# the table's 32 bits the level pays more often instead (the top two levels pay every second).
FIRST_PAYOUT = 1
FIRST_SPEED = 5                  # every 6 s
LAST_SPEED = 2                   # every 3 s
SPEED_BAND = 1

# Training. Full training multiplies a level's income by its training multiplier: TRAIN_MUL_FIRST
# at level 1, each level's multiplier larger than the one below by a factor that rises evenly
# from TRAIN_MUL_GROWTH_FIRST (level 2) to TRAIN_MUL_GROWTH_LAST (level 30). A ladder shortens
# the payout period by one speed at evenly spaced steps, down to one payout a second at its last
# step, and raises the payout at every other step by PAYOUT_STEP (and at least 1).
TRAIN_MUL_FIRST = Fraction(6)
TRAIN_MUL_GROWTH_FIRST = Fraction(105, 100)
TRAIN_MUL_GROWTH_LAST = Fraction(140, 100)
PAYOUT_STEP = Fraction(21, 20)
FIRST_FANS = 0                   # level 1 starts with no fans; each level starts with the fans
                                 # the level below ends with

# Training costs: a step costs a number of seconds of the income it leads to. That number grows
# geometrically along the ladder from TRAIN_COST_FIRST_SECONDS to the ladder's last-step seconds,
# which grow geometrically with the level from TRAIN_COST_LAST_SECONDS_FIRST (level 1) to
# TRAIN_COST_LAST_SECONDS_LAST (level 30).
TRAIN_COST_FIRST_SECONDS = 5
TRAIN_COST_LAST_SECONDS_FIRST = 20
TRAIN_COST_LAST_SECONDS_LAST = 3600

# Investments. Every level from INVEST_TAB_LEVEL up has one offer for that level alone; every
# ALL_LEVEL_EVERY-th of those levels, and the top one, also has an offer for all levels, listed
# first. All-level offers add ALL_LEVEL_MULS in order; a one-level offer adds about what all
# levels have then (at least 2), so it doubles that level. An offer costs a number of minutes of
# the income a player has on reaching its level (the levels below fully trained, the earlier
# offers bought), growing geometrically from INVEST_MINUTES_FIRST to INVEST_MINUTES_LAST along
# the list, rounded up to three significant digits.
ALL_LEVEL_EVERY = 2
ALL_LEVEL_MULS = (2, 2, 3, 5, 10, 30, 100, 300, 1000, 3000, 10000, 100000, 1000000, 10000000)
INVEST_MINUTES_FIRST = Fraction(1)
INVEST_MINUTES_LAST = Fraction(10)
LATE_GAME_COST_MIN = 10**21      # the last offer: far beyond what 64 bits hold (1.8e19)

# Art. Every star has a full-figure and a half-figure sprite, one atlas each.
WHOLE_ATLAS = "Pets/Whole"
HALF_ATLAS = "Pets/Half"
WHOLE_SPRITE = "pet_whole_{0}"
HALF_SPRITE = "pet_half_{0}"

# Keys.
FILM_FIRST_ID = 101


def star_id(level, sex):
    return level * 10 + sex


def step_id(star, step):
    """TrainCfgInfo key of a ladder's step; a ladder holds at most 1000 steps."""
    if not 0 <= step < 1000:
        raise ValueError("ladder of star %d is longer than 1000 steps" % star)
    return star * 1000 + step


# ---------------------------------------------------------------------------------------------
# Formulas
# ---------------------------------------------------------------------------------------------

def payout_period(speed):
    """Seconds between payouts: the income tick runs every second and pays a star whose speed s
    is 2 or more once more than s seconds have passed, so every s + 1 ticks."""
    return 1 if speed <= 1 else speed + 1


def income(payout, speed):
    """Money per second of a star paying `payout` at `speed`."""
    return Fraction(payout, payout_period(speed))


def geometric(first, last, t):
    """The point t (0..1) of the geometric run from first to last, kept to 4 significant digits
    so that the tables do not depend on the last bits of a floating-point power."""
    value = float(first) * (float(last) / float(first)) ** float(t)
    digits = 4 - int(math.floor(math.log10(value))) - 1
    return Fraction(round(value * 10**digits), 10**digits)


def ceil_fraction(value):
    return -((-value.numerator) // value.denominator)


def round_up_significant(value, digits=3):
    value = ceil_fraction(Fraction(value))
    scale = 10 ** max(0, len(str(value)) - digits)
    return -(-value // scale) * scale


def nice_multiplier(value):
    """The 1-2-5 number nearest to value (by ratio), at least 2."""
    candidates = [m * 10**e for e in range(10) for m in (1, 2, 5)]
    best = min(candidates, key=lambda c: abs(math.log(c / value)))
    return max(2, best)


@dataclass(frozen=True)
class Level:
    level: int
    speed: int          # untrained payout speed (the table's profitSpeed)
    payout: int         # untrained payout (the table's profitNum)
    fans: int           # starting fans, in units of ten thousand
    ladder: tuple       # training states (payout, speed), the untrained one first

    @property
    def base_income(self):
        return income(self.payout, self.speed)

    @property
    def full_income(self):
        payout, speed = self.ladder[-1]
        return income(payout, speed)

    @property
    def steps(self):
        return len(self.ladder) - 1

    @property
    def max_fans(self):
        return self.fans + self.steps


def base_curve():
    """(speed, payout) of every level, untrained."""
    curve = [(FIRST_SPEED, FIRST_PAYOUT)]
    for level in range(2, LEVEL_CAP + 1):
        t = Fraction(level - 1, LEVEL_CAP - 1)
        planned = round(geometric(payout_period(FIRST_SPEED), payout_period(LAST_SPEED), t)) - 1
        below_speed, below_payout = curve[-1]
        target = LEVEL_WORTH * income(below_payout, below_speed)
        options = [(s, ceil_fraction(target * payout_period(s)))
                   for s in range(max(1, planned - SPEED_BAND), min(below_speed, planned + SPEED_BAND) + 1)]
        speed, payout = min(options, key=lambda o: (income(o[1], o[0]), abs(o[0] - planned)))
        while payout > INT32_MAX and speed > 1:
            speed -= 1
            payout = ceil_fraction(target * payout_period(speed))
        curve.append((speed, payout))
    return curve


def training_multipliers():
    muls = [TRAIN_MUL_FIRST]
    for level in range(2, LEVEL_CAP + 1):
        t = Fraction(level - 2, LEVEL_CAP - 2)
        growth = TRAIN_MUL_GROWTH_FIRST + (TRAIN_MUL_GROWTH_LAST - TRAIN_MUL_GROWTH_FIRST) * t
        muls.append(muls[-1] * growth)
    return muls


def ladder_states(speed, payout, multiplier):
    """The training states from (payout, speed) to one payout per second at the multiplied
    income. The period shortens by one speed at evenly spaced steps, the last step being the one
    to a payout every second; every other step raises the payout by one payout step."""
    final = ceil_fraction(multiplier * income(payout, speed))
    if final < payout:
        raise ValueError("training multiplier %s would lower the payout %d" % (multiplier, payout))
    payouts = [payout]
    while payouts[-1] < final:
        payouts.append(min(final, max(payouts[-1] + 1, ceil_fraction(payouts[-1] * PAYOUT_STEP))))
    drops, steps = speed - 1, len(payouts) - 1 + speed - 1
    states = [(payout, speed)]
    raised = dropped = 0
    for step in range(1, steps + 1):
        if dropped < step * drops // steps:
            dropped += 1
        else:
            raised += 1
        states.append((payouts[raised], speed - dropped))
    return tuple(states)


def levels():
    result = []
    fans = FIRST_FANS
    for level, ((speed, payout), mul) in enumerate(zip(base_curve(), training_multipliers()), 1):
        lv = Level(level, speed, payout, fans, ladder_states(speed, payout, mul))
        result.append(lv)
        fans = lv.max_fans
    return result


def ladder_costs(lv):
    """Cost of every ladder row: a step costs a number of seconds of the income it leads to; the
    top row (never bought) continues the run so that costs keep rising along the ladder."""
    last = geometric(TRAIN_COST_LAST_SECONDS_FIRST, TRAIN_COST_LAST_SECONDS_LAST,
                     Fraction(lv.level - 1, LEVEL_CAP - 1))
    costs = []
    for k in range(lv.steps + 1):
        t = Fraction(k, max(1, lv.steps - 1))
        seconds = geometric(TRAIN_COST_FIRST_SECONDS, last, t)
        payout, speed = lv.ladder[min(k + 1, lv.steps)]
        cost = ceil_fraction(seconds * income(payout, speed))
        costs.append(max(cost, costs[-1] + 1) if costs else max(1, cost))
    return costs


@dataclass(frozen=True)
class Offer:
    level: int          # 0 = every level
    mul: int
    cost: int


def multiplier(bought, level):
    """The income multiplier of a level under the bought offers: multipliers add."""
    return max(1, sum(o.mul for o in bought if o.level in (0, level)))


def arrival_income(lvs, stage, bought):
    """Income of a player who has just reached `stage` with every lower level fully trained."""
    total = sum((lv.full_income * multiplier(bought, lv.level) for lv in lvs[:stage - 1]), Fraction(0))
    return total + lvs[stage - 1].base_income * multiplier(bought, stage)


def offer_plan():
    """(level, multiplier, stage) of every offer in table order."""
    plan = []
    all_muls = iter(ALL_LEVEL_MULS)
    all_sum = 0
    for stage in range(INVEST_TAB_LEVEL, LEVEL_CAP + 1):
        if (stage - INVEST_TAB_LEVEL) % ALL_LEVEL_EVERY == 0 or stage == LEVEL_CAP:
            mul = next(all_muls)
            plan.append((0, mul, stage))
            all_sum += mul
        plan.append((stage, nice_multiplier(all_sum), stage))
    return plan


def offers(lvs):
    plan = offer_plan()
    bought = []
    for i, (level, mul, stage) in enumerate(plan):
        minutes = geometric(INVEST_MINUTES_FIRST, INVEST_MINUTES_LAST, Fraction(i, len(plan) - 1))
        cost = round_up_significant(minutes * 60 * arrival_income(lvs, stage, bought))
        bought.append(Offer(level, mul, cost))
    return bought


# ---------------------------------------------------------------------------------------------
# The tables
# ---------------------------------------------------------------------------------------------

TABLES = ("OriginalAttribute", "TrainCfg", "TrainCfgInfo", "InvestCfg", "EconomyCfg", "TaskCfg")
KEY_FIELDS = {"OriginalAttribute": "id", "TrainCfg": "Id", "TrainCfgInfo": "DataId",
              "InvestCfg": "Id", "EconomyCfg": "id", "TaskCfg": "Id"}
STORED_KEYS = {"OriginalAttribute": "_id", "TrainCfg": "_id", "TrainCfgInfo": "_dataId",
               "InvestCfg": "_id", "EconomyCfg": "_id", "TaskCfg": "_id"}


def star_rows(lvs):
    rows = []
    for lv in lvs:
        for sex in (MALE, FEMALE):
            name, tags = texts.STARS[lv.level - 1][sex]
            sid = star_id(lv.level, sex)
            rows.append({
                "_id": sid, "_petName": name, "_level": lv.level, "_levelmax": LEVEL_CAP,
                "_titleName": texts.LEVEL_TITLES[lv.level - 1], "_sex": sex, "_flags": list(tags),
                "_wholeResName": WHOLE_SPRITE.format(sid), "_halfResName": HALF_SPRITE.format(sid),
                "_wholeAtlasName": WHOLE_ATLAS, "_halfAtlasName": HALF_ATLAS,
                "_profitSpeed": lv.speed, "_profitNum": lv.payout, "_fansNum": lv.fans,
            })
    return rows


def train_rows(lvs):
    """TrainCfg and TrainCfgInfo rows. Row k of a ladder is the star at fans start + k: its cost
    buys step k, its reward is the payout after that step, its reward time the speed at k."""
    ladders, steps = [], []
    for lv in lvs:
        costs = ladder_costs(lv)
        for sex in (MALE, FEMALE):
            sid = star_id(lv.level, sex)
            ladders.append({"_id": sid, "_level": lv.level,
                            "_datastart": step_id(sid, 0), "_dataend": step_id(sid, lv.steps)})
            for k, (_, speed) in enumerate(lv.ladder):
                steps.append({"_dataId": step_id(sid, k), "_fans": lv.fans + k,
                              "_fansmax": lv.max_fans, "_cost": costs[k],
                              "_reward": lv.ladder[min(k + 1, lv.steps)][0], "_rewardtime": speed})
    return ladders, steps


def build_tables():
    lvs = levels()
    ladders, steps = train_rows(lvs)
    rows = {
        "OriginalAttribute": star_rows(lvs),
        "TrainCfg": ladders,
        "TrainCfgInfo": steps,
        "InvestCfg": [{"_id": i, "_buffLevel": o.level, "_buffMul": o.mul, "_cost": str(o.cost)}
                      for i, o in enumerate(offers(lvs), 1)],
        "EconomyCfg": [{"_id": FILM_FIRST_ID + i, "_filmName": title, "_script": script,
                        "_flags": list(tags)} for i, (title, script, tags) in enumerate(texts.FILMS)],
        "TaskCfg": [{"_id": i, "_task": text, "_reward": reward, "_type": kind, "_count": count}
                    for i, (text, kind, count, reward) in enumerate(texts.TASKS, 1)],
    }
    assets = {}
    for name in TABLES:
        assets[name] = table_asset(name, name, rows[name])
        assets[name + "_English"] = table_asset(name, name + "_English", [{} for _ in rows[name]])
    return assets


def table_asset(table, sheet, rows):
    return {"ExcelFileName": SOURCE_NAME, "ExcelSheetName": sheet,
            "KeyFieldName": KEY_FIELDS[table], "_entryList": rows}


def asset_text(asset):
    return json.dumps(asset, ensure_ascii=False, indent=1) + "\n"


# ---------------------------------------------------------------------------------------------
# Invariants of the committed tables
# ---------------------------------------------------------------------------------------------

FIELDS = {
    "OriginalAttribute": {"_id": int, "_petName": str, "_level": int, "_levelmax": int,
                          "_titleName": str, "_sex": int, "_flags": list, "_wholeResName": str,
                          "_halfResName": str, "_wholeAtlasName": str, "_halfAtlasName": str,
                          "_profitSpeed": int, "_profitNum": int, "_fansNum": int},
    "TrainCfg": {"_id": int, "_level": int, "_datastart": int, "_dataend": int},
    "TrainCfgInfo": {"_dataId": int, "_fans": int, "_fansmax": int, "_cost": "int64",
                     "_reward": "int64", "_rewardtime": int},
    "InvestCfg": {"_id": int, "_buffLevel": int, "_buffMul": int, "_cost": "decimal"},
    "EconomyCfg": {"_id": int, "_filmName": str, "_script": str, "_flags": list},
    "TaskCfg": {"_id": int, "_task": str, "_reward": int, "_type": int, "_count": int},
}
TASK_LOGIN, TASK_LEVELS, TASK_FANS, TASK_INVEST, TASK_FILMS = range(5)
TASK_SLOTS = 32                  # the claimed-task mask has 32 bits


def field_error(kind, value):
    if kind in (int, "int64"):
        if type(value) is not int:
            return "is not an integer"
        limit = INT32_MAX if kind is int else INT64_MAX
        return None if -limit - 1 <= value <= limit else "does not fit %s" % (
            "32 bits" if kind is int else "64 bits")
    if kind == "decimal":
        ok = isinstance(value, str) and value.isdigit() and value.isascii() and (value == "0" or value[0] != "0")
        return None if ok else "is not a decimal integer text"
    if kind is list:
        ok = isinstance(value, list) and all(isinstance(v, str) for v in value)
        return None if ok else "is not an array of strings"
    return None if isinstance(value, kind) else "is not a %s" % kind.__name__


def check_shape(assets, errors):
    """Every asset present, with its authoring members and rows of exactly the stored fields."""
    ok = True
    for name in TABLES:
        present = True
        for asset_name in (name, name + "_English"):
            asset = assets.get(asset_name)
            if not isinstance(asset, dict) or not isinstance(asset.get("_entryList"), list):
                errors.append("%s: missing, or without an _entryList array" % asset_name)
                present = ok = False
                continue
            for member in ("ExcelFileName", "ExcelSheetName", "KeyFieldName"):
                if not isinstance(asset.get(member), str):
                    errors.append("%s: %s is missing" % (asset_name, member))
        if not present:
            continue
        rows = assets[name]["_entryList"]
        for i, row in enumerate(rows):
            if not isinstance(row, dict) or set(row) != set(FIELDS[name]):
                errors.append("%s row %d: fields are not %s" % (name, i, ", ".join(FIELDS[name])))
                ok = False
                continue
            for field, kind in FIELDS[name].items():
                problem = field_error(kind, row[field])
                if problem:
                    errors.append("%s row %d: %s %s" % (name, i, field, problem))
                    ok = False
        companion = assets[name + "_English"]["_entryList"]
        if len(companion) != len(rows) or any(r != {} for r in companion):
            errors.append("%s_English: needs one empty row per row of %s" % (name, name))
        keys = Counter(row[STORED_KEYS[name]] for row in rows if isinstance(row, dict) and STORED_KEYS[name] in row)
        for key in sorted(k for k, n in keys.items() if n > 1):
            errors.append("%s: key %s is used twice" % (name, key))
            ok = False
    return ok


def check_stars(stars, errors):
    by_level = {}
    for row in stars:
        by_level.setdefault(row["_level"], []).append(row)
        tags = row["_flags"]
        if not 2 <= len(tags) <= 4 or len(set(tags)) != len(tags) or not set(tags) <= set(texts.GENRES):
            errors.append("star %d: needs 2 to 4 different tags of the genre pool" % row["_id"])
        if row["_profitSpeed"] < 1 or row["_profitNum"] < 1 or row["_fansNum"] < 0:
            errors.append("star %d: needs a speed and payout of at least 1 and no negative fans" % row["_id"])
        if not row["_petName"] or not row["_titleName"]:
            errors.append("star %d: needs a name and a title" % row["_id"])
    if len(stars) != 2 * LEVEL_CAP:
        errors.append("OriginalAttribute: %d rows, so the level cap would be %d, not %d"
                      % (len(stars), len(stars) // 2, LEVEL_CAP))
    for level in range(1, LEVEL_CAP + 1):
        sexes = sorted(row["_sex"] for row in by_level.get(level, []))
        if sexes != [MALE, FEMALE]:
            errors.append("level %d: needs one male and one female star, has sexes %s" % (level, sexes))
    for level in sorted(by_level):
        if not 1 <= level <= LEVEL_CAP:
            errors.append("OriginalAttribute: level %d is outside 1..%d" % (level, LEVEL_CAP))
    return by_level


def ladder_incomes(star, rungs):
    """Income untrained, then after each step: the step bought at row k pays row k's reward at
    the reward time of row k + 1."""
    return [income(star["_profitNum"], star["_profitSpeed"])] + [
        income(a["_reward"], b["_rewardtime"]) for a, b in zip(rungs, rungs[1:])]


def ladder_step_problem(star, rungs):
    """What is wrong with the first bad step of a ladder, or None."""
    incomes = ladder_incomes(star, rungs)
    payout = star["_profitNum"]
    for k in range(len(rungs) - 1):
        if rungs[k + 1]["_cost"] <= rungs[k]["_cost"]:
            return "row %d must cost more than row %d" % (k + 1, k)
        if rungs[k + 1]["_rewardtime"] > rungs[k]["_rewardtime"]:
            return "step %d makes the star pay less often" % k
        if rungs[k]["_reward"] < payout:
            return "step %d lowers the payout" % k
        if incomes[k + 1] <= incomes[k]:
            return "step %d does not raise the income" % k
        payout = rungs[k]["_reward"]
    return None


def check_ladders(stars, ladders, steps, errors):
    """Every star's ladder complete from its starting fans to its maximum, rising as designed.
    Returns star id -> (untrained income, fully trained income, top fans) of every sound ladder."""
    star_by_id = {row["_id"]: row for row in stars}
    step_by_id = {row["_dataId"]: row for row in steps}
    ladder_by_id = {row["_id"]: row for row in ladders}
    used = set()
    worth = {}
    for sid in sorted(set(star_by_id) - set(ladder_by_id)):
        errors.append("star %d: has no training ladder" % sid)
    for row in ladders:
        sid = row["_id"]
        star = star_by_id.get(sid)
        if star is None:
            errors.append("ladder %d: no star has this id" % sid)
            continue
        if row["_level"] != star["_level"]:
            errors.append("ladder %d: level %d, but the star's level is %d" % (sid, row["_level"], star["_level"]))
        keys = range(row["_datastart"], row["_dataend"] + 1)
        missing = [k for k in keys if k not in step_by_id]
        if missing or not keys:
            errors.append("ladder %d: range %d..%d lacks rows %s" % (sid, row["_datastart"], row["_dataend"], missing[:5]))
            continue
        if used & set(keys):
            errors.append("ladder %d: shares rows with another ladder" % sid)
        used |= set(keys)
        rungs = [step_by_id[k] for k in keys]
        start = star["_fansNum"]
        top = rungs[-1]["_fans"]
        if [r["_fans"] for r in rungs] != list(range(start, start + len(rungs))):
            errors.append("ladder %d: fans must run one by one from the star's starting fans %d" % (sid, start))
            continue
        if any(r["_fansmax"] != top for r in rungs) or len(rungs) < 2:
            errors.append("ladder %d: every row's maximum must be the top fans %d, above the start" % (sid, top))
            continue
        if rungs[0]["_rewardtime"] != star["_profitSpeed"]:
            errors.append("ladder %d: first reward time must be the star's speed" % sid)
        if rungs[-1]["_rewardtime"] != 1:
            errors.append("ladder %d: a fully trained star must be paid every second" % sid)
        if rungs[0]["_cost"] < 1 or any(r["_rewardtime"] < 1 for r in rungs):
            errors.append("ladder %d: costs and reward times must be at least 1" % sid)
            continue
        problem = ladder_step_problem(star, rungs)
        if problem:
            errors.append("ladder %d: %s" % (sid, problem))
            continue
        incomes = ladder_incomes(star, rungs)
        worth[sid] = (incomes[0], incomes[-1], top)
    orphans = sorted(set(step_by_id) - used)
    if orphans:
        errors.append("TrainCfgInfo: %d rows belong to no ladder, first %d" % (len(orphans), orphans[0]))
    return worth


def check_worth(by_level, worth, errors):
    """Each level earns clearly more than two of the level below, untrained and fully trained."""
    for level in range(2, LEVEL_CAP + 1):
        for upper, lower in itertools.product(by_level.get(level, []), by_level.get(level - 1, [])):
            a, b = worth.get(upper["_id"]), worth.get(lower["_id"])
            if a is None or b is None:
                continue
            for state, mine, below in (("untrained", a[0], b[0]), ("fully trained", a[1], b[1])):
                if mine < LEVEL_WORTH * below:
                    errors.append("star %d %s earns %.4g/s, less than %s times star %d's %.4g/s"
                                  % (upper["_id"], state, mine, LEVEL_WORTH, lower["_id"], below))


def uncastable_choice(tags, by_level, max_level):
    """The first choice of sexes, one star per level 1 to max_level as a player signs them, from
    which no four stars together carry every tag; None when every choice can cast the film. A
    player's unlocked stars are one per level, of the sex signed, so the film must be castable
    whichever sexes were signed."""
    levels = [by_level.get(level, []) for level in range(1, max_level + 1)]
    for signed in itertools.product(*levels):
        if not any(set(tags) <= set().union(*(row["_flags"] for row in cast))
                   for cast in itertools.combinations(signed, 4)):
            return signed
    return None


def check_films(films, by_level, errors):
    for row in films:
        tags = row["_flags"]
        if not 1 <= len(tags) <= 5 or len(set(tags)) != len(tags) or not set(tags) <= set(texts.GENRES):
            errors.append("film %d: needs 1 to 5 different tags of the genre pool" % row["_id"])
        elif (signed := uncastable_choice(tags, by_level, FILM_TAB_LEVEL)) is not None:
            sexes = "".join("M" if star["_sex"] == MALE else "F" for star in signed)
            errors.append("film %d: a player who signed %s at levels 1 to %d cannot cast %s"
                          % (row["_id"], sexes, FILM_TAB_LEVEL, "/".join(tags)))
        if not row["_filmName"] or not row["_script"]:
            errors.append("film %d: needs a title and a synopsis" % row["_id"])


def check_offers(offer_rows, stars, errors):
    male_levels = {row["_level"] for row in stars if row["_sex"] == MALE}
    costs = [int(row["_cost"]) for row in offer_rows]
    for i in range(1, len(costs)):
        if costs[i] <= costs[i - 1]:
            errors.append("offer %d: costs no more than the offer before it" % offer_rows[i]["_id"])
    if costs and costs[-1] < LATE_GAME_COST_MIN:
        errors.append("InvestCfg: the last offer must cost at least %.0e, far beyond 64 bits" % LATE_GAME_COST_MIN)
    level_sums = {}
    for row in offer_rows:
        level, mul = row["_buffLevel"], row["_buffMul"]
        if mul < 1:
            errors.append("offer %d: multiplier below 1" % row["_id"])
        if level and level not in male_levels:
            errors.append("offer %d: no male star of level %d names it" % (row["_id"], level))
        level_sums[level] = level_sums.get(level, 0) + mul
    everyone = level_sums.pop(0, 0)
    if everyone + max(level_sums.values(), default=0) > INT32_MAX:
        errors.append("InvestCfg: the multipliers of a level add up beyond 32 bits")


def check_tasks(tasks, offer_count, max_fans, errors):
    if not 1 <= len(tasks) <= TASK_SLOTS:
        errors.append("TaskCfg: %d rows; the claimed-task mask holds %d" % (len(tasks), TASK_SLOTS))
    limits = {TASK_LEVELS: LEVEL_CAP, TASK_FANS: max_fans, TASK_INVEST: offer_count, TASK_FILMS: INT32_MAX}
    for i, row in enumerate(tasks):
        kind = row["_type"]
        if (kind == TASK_LOGIN) != (i == 0):
            errors.append("task %d: the daily login must be the first task and the only one" % row["_id"])
        elif kind != TASK_LOGIN and not 1 <= row["_count"] <= limits.get(kind, 0):
            errors.append("task %d: goal %d cannot be reached" % (row["_id"], row["_count"]))
        if row["_reward"] <= 0 or not row["_task"]:
            errors.append("task %d: needs a text and a reward in fen" % row["_id"])


def check_invariants(assets):
    errors = []
    if not check_shape(assets, errors):
        return errors
    rows = {name: assets[name]["_entryList"] for name in TABLES}
    by_level = check_stars(rows["OriginalAttribute"], errors)
    worth = check_ladders(rows["OriginalAttribute"], rows["TrainCfg"], rows["TrainCfgInfo"], errors)
    check_worth(by_level, worth, errors)
    check_films(rows["EconomyCfg"], by_level, errors)
    check_offers(rows["InvestCfg"], rows["OriginalAttribute"], errors)
    # A player holds one star per level, so the most fans they can gather:
    max_fans = sum(max((worth[row["_id"]][2] for row in stars if row["_id"] in worth), default=0)
                   for stars in by_level.values())
    check_tasks(rows["TaskCfg"], len(rows["InvestCfg"]), max_fans, errors)
    return errors


# ---------------------------------------------------------------------------------------------
# Entry
# ---------------------------------------------------------------------------------------------

def load_committed(folder):
    assets, errors = {}, []
    for path in sorted(folder.glob("*.json")):
        try:
            assets[path.stem] = json.loads(path.read_text(encoding="utf-8"))
        except (OSError, UnicodeDecodeError, json.JSONDecodeError) as e:
            errors.append("%s: unreadable (%s)" % (path.name, e))
    return assets, errors


def check(folder):
    built = build_tables()
    committed, errors = load_committed(folder)
    for name, asset in built.items():
        path = folder / (name + ".json")
        if not path.is_file() or path.read_text(encoding="utf-8") != asset_text(asset):
            errors.append("%s: differs from what tools/gen_tables.py builds (run it)" % path.name)
    for name in sorted(set(committed) - set(built)):
        errors.append("%s.json: not a table this script builds" % name)
    errors += check_invariants(committed)
    return errors


def write(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for name, asset in build_tables().items():
        (folder / (name + ".json")).write_text(asset_text(asset), encoding="utf-8", newline="\n")


def main(argv=None):
    parser = argparse.ArgumentParser(description="Builds the game's configuration tables.")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--check", action="store_true", help="verify the committed tables")
    mode.add_argument("--report", action="store_true", help="print the design figures")
    parser.add_argument("--dir", type=Path, default=CFG_DIR, help="folder of the tables")
    args = parser.parse_args(argv)
    if args.report:
        import economy_report
        economy_report.main()
        return 0
    if args.check:
        errors = check(args.dir)
        for error in errors:
            print("tables: " + error, file=sys.stderr)
        print("tables: %s" % ("%d problems" % len(errors) if errors else "ok"))
        return 1 if errors else 0
    write(args.dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
