#!/usr/bin/env python3
"""Tunes the quest enemies of the unit catalogue towards a climb of party levels.

For each quest in order it finds, with the battle simulator, the largest factor on the enemy's
hit points (and its square root on damage) at which a party of the default three hero types at
the target level still wins at least 55 % of the seeds, and writes the scaled figures back.
Entries that are also hero types or the base of outland bosses are left as they are. Armour and
resistance above 50 are softened first (50 plus half the rest): the castle level multiplies them,
and a high one made a quest all but unwinnable at castle level 5 whatever its hit points.

usage: tune.py SIM UNITS_JSON [--write]
"""
import json
import math
import os
import re
import subprocess
import sys
import tempfile

FROZEN = {"dwarrior", "mag_black", "vampire"}
PARTY = ["warrior", "highelf", "mag_blue"]
SEEDS = 100


def target(q, boss):
    """Party level a quest should need at castle level 1: the first nine quests are the learning
    steps a fresh party wins; from quest 11 on one level more per quest; each boss a clear step
    above the quest before it, larger in each later zone."""
    if q < 10:
        return 1
    if boss:
        return {10: 5, 20: 16, 30: 27, 40: 38}[q]
    return q - 8


def win_rate(sim, units_file, quest, lvl):
    heroes = ",".join(f"{t}:{lvl}" for t in PARTY)
    out = subprocess.run([sim, "--units", units_file, "--quest", str(quest), "--heroes", heroes,
                          "--runs", str(SEEDS), "--quiet"], capture_output=True, text=True, check=True).stdout
    wins = [l for l in out.splitlines() if l.startswith("wins:")][0].split()
    return int(wins[1]) / int(wins[3])


def scaled(entry, base, m):
    e = dict(entry)
    e["hp"] = max(10, int(round(base["hp"] * m / 10.0)) * 10)
    e["dmg"] = max(1, int(round(base["dmg"] * math.sqrt(m))))
    return e


def main():
    sim, units_path = sys.argv[1], sys.argv[2]
    write = "--write" in sys.argv
    quests = json.loads(subprocess.run([sim, "--list-quests"], capture_output=True, text=True,
                                       check=True).stdout)
    units = json.load(open(units_path))
    with tempfile.TemporaryDirectory() as tmp:
        work = os.path.join(tmp, "units.json")
        for q in quests:
            n, uid, boss = q["n"], q["pface"], q.get("boss", False)
            if uid in FROZEN or target(n, boss) == 1:
                print(f"quest {n} {uid}: kept")
                continue
            for key in ("armor", "resist"):
                if units[uid][key] > 50:
                    units[uid][key] = 50 + (units[uid][key] - 50) // 2
            base = dict(units[uid])
            lo, hi = 0.05, 40.0
            for _ in range(14):
                mid = math.sqrt(lo * hi)
                units[uid] = scaled(units[uid], base, mid)
                json.dump(units, open(work, "w"))
                if win_rate(sim, work, n, target(n, boss)) >= 0.55:
                    lo = mid
                else:
                    hi = mid
            units[uid] = scaled(units[uid], base, lo)
            print(f"quest {n} {uid}: x{lo:.2f} hp {base['hp']} -> {units[uid]['hp']}, "
                  f"dmg {base['dmg']} -> {units[uid]['dmg']}")
    if write:
        # Only the two figures change, in place, so the file keeps its layout.
        text = open(units_path).read()
        for q in quests:
            uid = q["pface"]
            if units[uid] == json.load(open(units_path))[uid]:
                continue
            start = text.index(f'"{uid}": {{')
            end = text.index("}", start)
            block = text[start:end]
            for key in ("hp", "dmg", "armor", "resist"):
                block = re.sub(rf'"{key}": [0-9.]+', f'"{key}": {units[uid][key]}', block, count=1)
            text = text[:start] + block + text[end:]
        open(units_path, "w").write(text)


if __name__ == "__main__":
    main()
