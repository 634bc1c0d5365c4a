#!/usr/bin/env python3
"""Draws the plots of the snackbox developer commands with matplotlib.

    snackbox_plot.py funnel DATA.json OUT.png|svg    the analytics funnel per level
    snackbox_plot.py haptics DATA.json OUT.png|svg   a haptic pattern and its motor waveform

DATA.json is written by the snackbox program; the format follows from OUT's suffix.
"""
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def funnel(rows, out):
    fig, ax = plt.subplots(figsize=(max(6, 1.2 * len(rows) + 2), 4.5))
    names = [r["level"] for r in rows]
    xs = range(len(rows))
    w = 0.27
    ax.bar([x - w for x in xs], [r["starts"] for r in rows], w, label="starts", color="#4c72b0")
    ax.bar(list(xs), [r["completes"] for r in rows], w, label="completes", color="#55a868")
    ax.bar([x + w for x in xs], [r["fails"] for r in rows], w, label="fails", color="#c44e52")
    for x, r in zip(xs, rows):
        rate = r["completes"] / r["starts"] if r["starts"] else 0
        ax.annotate(f"{rate:.0%}", (x, max(r["starts"], r["completes"], r["fails"])), ha="center",
                    va="bottom", fontsize=9)
    ax.set_xticks(list(xs), names, rotation=30, ha="right")
    ax.set_ylabel("events")
    ax.set_xlabel("level")
    ax.set_title("Level funnel (completion rate above each level)")
    ax.legend()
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
