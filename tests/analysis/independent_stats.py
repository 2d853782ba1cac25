#!/usr/bin/python3
"""The analysis figures computed independently with numpy from an answers table.

Usage: independent_stats.py ANSWERS.csv MIN_RUNS
Prints "Q number facility discrimination" per question (discrimination "nan" when undefined) and
"ALPHA runs questions alpha sd" for every set of questions given to at least MIN_RUNS runs.
"""
import csv
import sys
from collections import defaultdict

import numpy as np


def main():
    path, min_runs = sys.argv[1], int(sys.argv[2])
    runs = defaultdict(dict)  # key -> {question: 0/1}
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = csv.reader(f, delimiter=";")
        head = next(rows)
        col = {name: i for i, name in enumerate(head)}
        for row in rows:
            runs[row[col["Ключ прогона"]]][int(row[col["Вопрос"]])] = 1 if row[col["Результат"]] == "верно" else 0
    questions = sorted({q for r in runs.values() for q in r})
    for q in questions:
        x, rest = [], []
        for r in runs.values():
            if q in r:
                k = len(r)
                total = sum(r.values())
                x.append(r[q])
                if k > 1:
                    rest.append((total - r[q]) / (k - 1))
        x_arr = np.array(x, dtype=float)
        facility = x_arr.mean()
        disc = float("nan")
        if len(rest) == len(x) and np.std(x_arr) > 0 and np.std(rest) > 0:
            disc = np.corrcoef(x_arr, np.array(rest))[0, 1]
        print(f"Q {q} {facility:.12f} {disc:.12f}")
    sets = defaultdict(list)
    for r in runs.values():
        sets[tuple(sorted(r))].append(r)
    for qs, members in sets.items():
        if len(members) < min_runs:
            continue
        m = np.array([[r[q] for q in qs] for r in members], dtype=float)
        k = m.shape[1]
        totals = m.sum(axis=1)
        alpha = k / (k - 1) * (1 - m.var(axis=0, ddof=1).sum() / totals.var(ddof=1))
        print(f"ALPHA {len(members)} {k} {alpha:.12f} {totals.std(ddof=1):.12f}")


if __name__ == "__main__":
    main()
