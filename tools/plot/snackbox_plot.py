#!/usr/bin/env python3
"""Draws the plots of the snackbox developer commands with matplotlib.

    snackbox_plot.py funnel DATA.json OUT.png|svg    the analytics funnel per level (or bin of levels)
    snackbox_plot.py haptics DATA.json OUT.png|svg   a haptic pattern and its motor waveform

DATA.json is written by the snackbox program; the format follows from OUT's suffix.
"""
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


# The funnel plot keeps one size whatever the number of levels: past MAX_BARS
# levels, neighbours are put together in bins of equal width.
MAX_BARS = 60


def bins(levels):
    """Groups the levels into at most MAX_BARS runs of neighbours; each bin shows
    its first level's starters (where players came in) and its last level's
    finishers (who got through it), so a bin reads as one wide level."""
    size = max(1, -(-len(levels) // MAX_BARS))
    out = []
    for i in range(0, len(levels), size):
        part = levels[i:i + size]
        name = part[0]["level"] if len(part) == 1 else f"{part[0]['level']}-{part[-1]['level']}"
        out.append({"name": name, "started": part[0]["started"], "finished": part[-1]["finished"]})
    return out, size


def funnel(d, out):
    shown, size = bins(d["levels"])
    fig, (ax, ax2) = plt.subplots(2, 1, figsize=(10, 6.5), sharex=True, height_ratios=[3, 1.4])
    xs = list(range(len(shown)))
    w = 0.4
    ax.bar([x - w / 2 for x in xs], [b["started"] for b in shown], w, label="players who started",
           color="#4c72b0")
    ax.bar([x + w / 2 for x in xs], [b["finished"] for b in shown], w, label="players who finished",
           color="#55a868")
    ax.set_ylabel("players")
    per = "level" if size == 1 else f"{size} levels per bar"
    ax.set_title(f"Level funnel of {d['players']} players ({per})")
    ax.legend()
    # The share of the bin's starters who finished it.
    ax2.plot(xs, [100.0 * b["finished"] / b["started"] if b["started"] else 0 for b in shown], "o-",
             color="#c44e52", ms=3)
    ax2.set_ylim(0, 105)
    ax2.set_ylabel("finished %")
    ax2.set_xlabel("level (progress count)")
    step = max(1, len(shown) // 20)
    ax2.set_xticks(xs[::step], [b["name"] for b in shown][::step], rotation=30, ha="right", fontsize=8)
    fig.tight_layout()
    fig.savefig(out)


def haptics(d, out):
    fig, (a1, a2, a3) = plt.subplots(3, 1, figsize=(8, 7), sharex=True)
    end = max(d["duration"], sum(d["timings"]) / 1000.0, 0.1)
    for e in d["events"]:
        if e["type"] == "transient":
            a1.vlines(e["time"], 0, e["intensity"], color="#c44e52", lw=2)
            a1.plot(e["time"], e["intensity"], "o", color="#c44e52")
            a2.plot(e["time"], e["sharpness"], "o", color="#8172b2")
        else:
            ts = [s[0] for s in e["samples"]]
            a1.fill_between(ts, 0, [s[1] for s in e["samples"]], color="#4c72b0", alpha=0.6)
            a2.plot(ts, [s[2] for s in e["samples"]], color="#8172b2", lw=3)
    a1.set_ylabel("intensity")
    a1.set_ylim(0, 1.05)
    a1.set_title(f"{d['name']}: events (red transient, blue continuous)")
    a2.set_ylabel("sharpness")
    a2.set_ylim(0, 1.05)
    t, xs, ys = 0.0, [], []
    for ms, amp in zip(d["timings"], d["amplitudes"]):
        xs += [t, t + ms / 1000.0]
        ys += [amp, amp]
        t += ms / 1000.0
    a3.plot(xs, ys, color="#55a868")
    a3.fill_between(xs, 0, ys, color="#55a868", alpha=0.3)
    a3.set_ylim(0, 260)
    a3.set_ylabel("amplitude")
    a3.set_xlabel("seconds")
    a3.set_title("vibration motor only: on/off timings with amplitudes")
    a3.set_xlim(0, end * 1.04)
    fig.tight_layout()
    fig.savefig(out)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("funnel", "haptics"):
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[2]) as f:
        data = json.load(f)
    (funnel if sys.argv[1] == "funnel" else haptics)(data, sys.argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main())
