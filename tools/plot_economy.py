#!/usr/bin/python3
"""Plots a star-bot run's CSV for docs/economy.md: best level, money and cash over the minutes of
play, with the days marked.

    plot_economy.py RUN.csv OUT_PREFIX     writes OUT_PREFIX-level.png, -money.png and -cash.png

Needs matplotlib (Debian's python3-matplotlib).
"""

import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def read(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def day_starts(rows):
    """(minute of play, day) where each day's first row lies."""
    starts, seen = [], set()
    for row in rows:
        if row["day"] not in seen:
            seen.add(row["day"])
            starts.append((float(row["play_minutes"]), int(row["day"])))
    return starts


def plot(rows, out, column, label, log_scale=False, scale=1.0, steps=False):
    minutes = [float(r["play_minutes"]) for r in rows]
    values = [float(r[column]) / scale for r in rows]
    fig, ax = plt.subplots(figsize=(8, 3.6), dpi=100)
    if steps:
        ax.step(minutes, values, where="post", color="#b03a8c")
    else:
        ax.plot(minutes, values, color="#b03a8c")
    if log_scale:
        ax.set_yscale("log")
    for minute, day in day_starts(rows):
        ax.axvline(minute, color="#cccccc", linewidth=0.8, zorder=0)
        ax.text(minute + 2, 0.98, "day %d" % day, transform=ax.get_xaxis_transform(), va="top", fontsize=8, color="#777777")
    ax.set_xlabel("minutes of play (3 sessions of 20 minutes a day)")
    ax.set_ylabel(label)
    ax.grid(True, axis="y", color="#eeeeee")
    fig.tight_layout()
    fig.savefig(out)
    plt.close(fig)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rows = [r for r in read(sys.argv[1]) if int(r["best_level"]) > 0]
    prefix = sys.argv[2]
    plot(rows, prefix + "-level.png", "best_level", "best star level", steps=True)
    for r in rows:
        r["money_plus_one"] = str(float(r["money"]) + 1)
        r["cash_earned"] = str(int(r["cash_fen"]) + int(r["withdrawn_fen"]))
    plot(rows, prefix + "-money.png", "money_plus_one", "money (log scale)", log_scale=True)
    plot(rows, prefix + "-cash.png", "cash_earned", "cash earned, yuan (balance + withdrawn)", scale=100.0, steps=True)


if __name__ == "__main__":
    main()
