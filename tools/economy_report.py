"""Design figures of the tables: the level curve, the offers and a reference-player timeline.

Run through `gen_tables.py --report`. The timeline plays the game's rules on the generated numbers
for two reference players, so that docs/economy.md can quote how long things take:

- casual: plays PLAY_HOURS_PER_DAY hours a day, never watches a video; finds its recruits
  refilled at each day's start (one per five minutes away, at most twenty), shoots the five free
  films of a day;
- video: the same days, but watches a recruit video whenever it runs out (at most one every
  VIDEO_GAP_SECONDS) and a video for each of the five paid films of a day.

Both train with the one-key button and buy with the one-key investment button every
CHECK_SECONDS. Income is modelled as continuous (payout over period); red packets are ignored.
"""

import random
import sys
from fractions import Fraction

import gen_tables as g

PLAY_HOURS_PER_DAY = 2
VIDEO_GAP_SECONDS = 300
CHECK_SECONDS = 30
TICK_SECONDS = 5
SHOOT_SECONDS = 600
FILM_PAYOUT_SECONDS = 9000       # a completed film pays 9000 s of the table's untrained income
REWARD_POP_SECONDS = 7200        # the not-enough-money popup pays two hours of it
RECRUIT_MAX = 20
VIDEO_RECRUITS = 10
SEED = 7
FAN_GOALS = [count for _, kind, count, _ in g.texts.TASKS if kind == g.TASK_FANS]
FILM_GOALS = [count for _, kind, count, _ in g.texts.TASKS if kind == g.TASK_FILMS]


def table_income(lv):
    """The untrained income as films and the reward popup compute it: payout over speed."""
    return lv.payout / lv.speed


class Player:
    def __init__(self, lvs, offers, costs, videos):
        self.lvs, self.offers, self.costs, self.videos = lvs, offers, costs, videos
        self.rng = random.Random(SEED)
        self.t = 0                      # seconds of play
        self.money = Fraction(0)
        self.board = [0] * (g.LEVEL_CAP + 2)
        self.board[1] = 1               # the first star, signed in the tutorial
        self.steps = {1: 0}             # unlocked level -> training steps made
        self.bought = []
        self.recruits = RECRUIT_MAX
        self.films_today = 0
        self.films_done = 0
        self.first_film = None          # (film, reward popup) in minutes of income then
        self.shooting = []              # end times
        self.last_video = -VIDEO_GAP_SECONDS
        self.events = {}
        self.waits = []                 # minutes of income until the cheapest next purchase, per check
        self.income = Fraction(0)
        self.refresh_income()

    def note(self, name):
        self.events.setdefault(name, self.t)

    def mul(self, level):
        return g.multiplier(self.bought, level)

    def refresh_income(self):
        self.income = sum(g.income(*self.lvs[lv - 1].ladder[k]) * self.mul(lv) for lv, k in self.steps.items())
        fans = self.fans()
        for goal in FAN_GOALS:
            if fans >= goal:
                self.note("fans %d" % goal)

    def fans(self):
        return sum(self.lvs[lv - 1].fans + k for lv, k in self.steps.items())

    def best(self):
        return max(lv for lv in range(1, g.LEVEL_CAP + 1) if self.board[lv])

    def recruit(self):
        r = self.rng.randrange(10)
        drop = 8 if r < 5 else 9 if r < 8 else 10
        level = max(1, self.best() - drop)
        self.board[level] += 1
        while level < g.LEVEL_CAP and self.board[level] >= 2:
            self.board[level] -= 2
            level += 1
            self.board[level] += 1
            if level not in self.steps:
                self.steps[level] = 0
                self.note("level %d" % level)
                self.refresh_income()

    def train(self):
        changed = True
        while changed:
            changed = False
            for lv in sorted(self.steps):
                k = self.steps[lv]
                costs = self.costs[lv]
                if k < self.lvs[lv - 1].steps and self.money >= costs[k]:
                    self.money -= costs[k]
                    self.steps[lv] = k + 1
                    changed = True
                    if k + 1 == self.lvs[lv - 1].steps:
                        self.note("level %d fully trained" % lv)
        self.refresh_income()

    def invest(self):
        if max(self.steps) < g.INVEST_TAB_LEVEL:
            return
        for i, offer in enumerate(self.offers[len(self.bought):], len(self.bought)):
            if self.money >= offer.cost:
                self.money -= offer.cost
                self.bought.append(offer)
                self.note("offer %d" % (i + 1))
            else:
                break                   # offers are dearer down the list
        self.refresh_income()

    def shoot(self):
        if max(self.steps) < g.FILM_TAB_LEVEL:
            return
        for end in [e for e in self.shooting if e <= self.t]:
            self.shooting.remove(end)
            untrained = sum(table_income(self.lvs[lv - 1]) for lv in self.steps)
            if not self.films_done:
                self.first_film = (untrained * FILM_PAYOUT_SECONDS / float(self.income) / 60,
                                   untrained * REWARD_POP_SECONDS / float(self.income) / 60)
            self.money += int(untrained * FILM_PAYOUT_SECONDS)
            self.films_done += 1
            if self.films_done in FILM_GOALS:
                self.note("films %d" % self.films_done)
        allowed = 10 if self.videos else 5
        while len(self.shooting) < 2 and self.films_today < allowed:
            self.films_today += 1
            self.shooting.append(self.t + SHOOT_SECONDS)

    def new_day(self):
        self.recruits = RECRUIT_MAX
        self.films_today = 0

    def run(self, hours):
        day = PLAY_HOURS_PER_DAY * 3600
        while self.t < hours * 3600 and not self.done():
            if self.t % day == 0 and self.t:
                self.new_day()
            if self.t % 60 == 0 and self.t:
                self.recruits = min(RECRUIT_MAX, self.recruits + 1)
            if self.videos and self.recruits == 0 and self.t - self.last_video >= VIDEO_GAP_SECONDS:
                self.last_video = self.t
                self.recruits = min(RECRUIT_MAX, self.recruits + VIDEO_RECRUITS)
            while self.recruits > 0 and self.best() < g.LEVEL_CAP:
                self.recruit()
                self.recruits -= 1
            if self.t % CHECK_SECONDS == 0:
                self.train()
                self.invest()
                self.shoot()
                self.note_wait()
            self.money += self.income * TICK_SECONDS
            self.t += TICK_SECONDS
        return self

    def note_wait(self):
        prices = [self.costs[lv][k] for lv, k in self.steps.items() if k < self.lvs[lv - 1].steps]
        if max(self.steps) >= g.INVEST_TAB_LEVEL and len(self.bought) < len(self.offers):
            prices.append(self.offers[len(self.bought)].cost)
        if prices and self.income:
            self.waits.append(max(0, float((min(prices) - self.money) / self.income)) / 60)

    def done(self):
        top = self.steps.get(g.LEVEL_CAP)
        return top == self.lvs[-1].steps and len(self.bought) == len(self.offers)


def when(seconds):
    if seconds is None:
        return "-"
    if seconds < 3600:
        return "%d min" % (seconds // 60)
    return "%.1f h (day %d)" % (seconds / 3600, seconds // (PLAY_HOURS_PER_DAY * 3600) + 1)


def money(value):
    return "%.3g" % value


def main():
    lvs = g.levels()
    offers = g.offers(lvs)
    costs = {lv.level: g.ladder_costs(lv) for lv in lvs}
    print("level  speed  payout        untrained/s  trained/s   x       steps  fans      last step")
    for lv in lvs:
        print("%5d  %5d  %-12d  %-11s  %-10s  %-6.1f  %5d  %4d-%-4d  %s" % (
            lv.level, lv.speed, lv.payout, money(float(lv.base_income)), money(float(lv.full_income)),
            float(lv.full_income / lv.base_income), lv.steps, lv.fans, lv.max_fans, money(costs[lv.level][-2])))
    print("\noffer  level  x          cost")
    for i, o in enumerate(offers, 1):
        print("%5d  %5d  %-9d  %s" % (i, o.level, o.mul, money(o.cost)))
    players = {name: Player(lvs, offers, costs, videos).run(2000) for name, videos in (("casual", False), ("video", True))}
    names = []
    for p in players.values():
        names += [n for n in sorted(p.events, key=p.events.get) if n not in names]
    print("\n%-40s %-22s %s" % ("milestone", "casual", "video"))
    for name in names:
        print("%-40s %-22s %s" % (name, when(players["casual"].events.get(name)), when(players["video"].events.get(name))))
    for name, p in players.items():
        film, pop = p.first_film
        print("%s: the first film pays %.1f min of income, the reward popup %.1f min" % (name, film, pop))
    for name, p in players.items():
        w = sorted(p.waits)
        print("%s waits for its next purchase: median %.1f min, more than 5 min at %.0f %% of checks, longest %.0f min" % (
            name, w[len(w) // 2], 100 * sum(x > 5 for x in w) / len(w), w[-1]))
    print("\ntask                                     casual                 video")
    for text, kind, count, _ in g.texts.TASKS:
        print("%-40s %-22s %s" % (text, *(when(task_time(p, kind, count)) for p in players.values())))
    return 0


def task_time(player, kind, count):
    """When the reference player first met a task's goal (replayed from its events)."""
    if kind == g.TASK_LOGIN:
        return 0
    if kind == g.TASK_LEVELS:
        return 0 if count <= 1 else player.events.get("level %d" % count)
    if kind == g.TASK_INVEST:
        return player.events.get("offer %d" % count)
    if kind == g.TASK_FILMS:
        return player.events.get("films %d" % count)
    return player.events.get("fans %d" % count)


if __name__ == "__main__":
    sys.exit(main())
