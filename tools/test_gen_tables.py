#!/usr/bin/env python3
"""The table checker catches every kind of broken table, and the committed-file check works."""

import copy
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import gen_tables as g  # noqa: E402

BUILT = g.build_tables()


def rows(assets, table):
    return assets[table]["_entryList"]


def ladder_of(assets, sid):
    ladder = next(r for r in rows(assets, "TrainCfg") if r["_id"] == sid)
    return [r for r in rows(assets, "TrainCfgInfo") if ladder["_datastart"] <= r["_dataId"] <= ladder["_dataend"]]


def drop_ladder_row(a):
    steps = rows(a, "TrainCfgInfo")
    steps.remove(ladder_of(a, g.star_id(9, g.FEMALE))[3])
    rows(a, "TrainCfgInfo_English").pop()


def gap_in_fans(a):
    ladder_of(a, g.star_id(12, g.MALE))[5]["_fans"] += 1


def flat_cost(a):
    ladder = ladder_of(a, g.star_id(4, g.MALE))
    ladder[3]["_cost"] = ladder[2]["_cost"]


def lower_reward(a):
    ladder = ladder_of(a, g.star_id(20, g.FEMALE))
    ladder[10]["_reward"] = ladder[9]["_reward"] - 1


def idle_step(a):
    ladder = ladder_of(a, g.star_id(25, g.MALE))
    ladder[40]["_reward"] = ladder[39]["_reward"]
    ladder[41]["_rewardtime"] = ladder[40]["_rewardtime"]


def slower_step(a):
    ladder_of(a, g.star_id(6, g.MALE))[1]["_rewardtime"] += 3


def poor_level(a):
    for sex in (g.MALE, g.FEMALE):
        star = next(r for r in rows(a, "OriginalAttribute") if r["_id"] == g.star_id(15, sex))
        star["_profitNum"] //= 2                # untrained, level 15 now earns 1.1 times level 14


def drop_female(a):
    stars = rows(a, "OriginalAttribute")
    stars.remove(next(r for r in stars if r["_id"] == g.star_id(7, g.FEMALE)))
    rows(a, "OriginalAttribute_English").pop()


def uncoverable_film(a):
    # No star up to level 8 acts in war films any more.
    for star in rows(a, "OriginalAttribute"):
        if star["_level"] <= 8 and "战争" in star["_flags"]:
            star["_flags"] = [t if t != "战争" else "喜剧" for t in star["_flags"]]
            star["_flags"] = list(dict.fromkeys(star["_flags"]))
    rows(a, "EconomyCfg")[0]["_flags"] = ["战争", "爱情"]


def film_for_some_sexes_only(a):
    # The level-5 man loses his romance: a player who signed only men cannot cast a love story,
    # though most choices still can.
    star = next(r for r in rows(a, "OriginalAttribute") if r["_id"] == g.star_id(5, g.MALE))
    star["_flags"] = [t if t != "爱情" else "古装" for t in star["_flags"]]
    rows(a, "EconomyCfg")[0]["_flags"] = ["爱情"]


def unknown_tag(a):
    rows(a, "OriginalAttribute")[5]["_flags"] = ["喜剧", "歌舞"]


def duplicate_task_key(a):
    rows(a, "TaskCfg")[4]["_id"] = rows(a, "TaskCfg")[3]["_id"]


def too_many_tasks(a):
    tasks = rows(a, "TaskCfg")
    while len(tasks) < 33:
        extra = dict(tasks[-1], _id=100 + len(tasks))
        tasks.append(extra)
        rows(a, "TaskCfg_English").append({})


def login_not_first(a):
    tasks = rows(a, "TaskCfg")
    tasks[0], tasks[1] = tasks[1], tasks[0]


def unreachable_fans(a):
    next(r for r in rows(a, "TaskCfg") if r["_type"] == g.TASK_FANS)["_count"] = 10**8


def cheaper_offer(a):
    rows(a, "InvestCfg")[7]["_cost"] = rows(a, "InvestCfg")[6]["_cost"]


def offer_cost_text(a):
    rows(a, "InvestCfg")[0]["_cost"] = "01920"


def overflowing_multipliers(a):
    rows(a, "InvestCfg")[-1]["_buffMul"] = g.INT32_MAX


def wrong_type(a):
    rows(a, "TaskCfg")[2]["_reward"] = "30"


def missing_field(a):
    del rows(a, "EconomyCfg")[2]["_script"]


def companion_short(a):
    rows(a, "InvestCfg_English").pop()


def missing_tables(a):
    del a["OriginalAttribute"]
    a["TaskCfg"]["_entryList"][0]["_reward"] = "30"  # later tables are still checked


CASES = (
    ("a ladder row is missing", drop_ladder_row, "lacks rows"),
    ("a ladder skips a fans value", gap_in_fans, "fans must run one by one"),
    ("a step costs no more than the one before", flat_cost, "row 3 must cost more than row 2"),
    ("a step pays less than the one before", lower_reward, "step 10 lowers the payout"),
    ("a step pays less often", slower_step, "step 0 makes the star pay less often"),
    ("a step that buys nothing", idle_step, "step 40 does not raise the income"),
    ("a level earns barely more than the one below", poor_level, "less than 11/5 times"),
    ("a level has only one sex", drop_female, "needs one male and one female"),
    ("a film no early cast can shoot", uncoverable_film, "film 101: a player who signed MMMMMMMM at levels 1 to 8 cannot"),
    ("a film only some sexes can shoot", film_for_some_sexes_only, "film 101: a player who signed MMMMMMMM at levels 1 to 8 cannot cast 爱情"),
    ("a tag outside the genre pool", unknown_tag, "tags of the genre pool"),
    ("two tasks share a key", duplicate_task_key, "key 4 is used twice"),
    ("more tasks than mask bits", too_many_tasks, "the claimed-task mask holds 32"),
    ("the login task is not first", login_not_first, "daily login must be the first"),
    ("a fans goal nobody reaches", unreachable_fans, "cannot be reached"),
    ("an offer no dearer than the one before", cheaper_offer, "costs no more"),
    ("an offer price with a leading zero", offer_cost_text, "decimal integer text"),
    ("multipliers beyond 32 bits", overflowing_multipliers, "beyond 32 bits"),
    ("a text where an integer belongs", wrong_type, "_reward is not an integer"),
    ("a row without a stored field", missing_field, "fields are not"),
    ("a companion with too few rows", companion_short, "InvestCfg_English"),
    ("a table is missing", missing_tables, ("OriginalAttribute: missing", "TaskCfg row 0: _reward is not")),
)


class CheckerTest(unittest.TestCase):
    def test_built_tables_are_sound(self):
        self.assertEqual(g.check_invariants(copy.deepcopy(BUILT)), [])

    def test_each_fault_is_reported(self):
        for name, damage, expected in CASES:
            with self.subTest(name):
                assets = copy.deepcopy(BUILT)
                damage(assets)
                errors = g.check_invariants(assets)
                for text in (expected,) if isinstance(expected, str) else expected:
                    self.assertTrue(any(text in e for e in errors), "%s not in %s" % (text, errors))

    def test_committed_files_must_match_the_build(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = Path(tmp)
            g.write(folder)
            self.assertEqual(g.check(folder), [])
            task = folder / "TaskCfg.json"
            task.write_text(task.read_text(encoding="utf-8").replace("每日登录游戏", "每日登陆游戏"), encoding="utf-8")
            (folder / "OldCfg.json").write_text("{}", encoding="utf-8")
            (folder / "EconomyCfg.json").write_text("{", encoding="utf-8")
            errors = g.check(folder)
            for expected in ("TaskCfg.json: differs", "OldCfg.json: not a table", "EconomyCfg.json: unreadable"):
                self.assertTrue(any(expected in e for e in errors), "%s not in %s" % (expected, errors))


if __name__ == "__main__":
    unittest.main()
