#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The sentences of bench_fasteval through NLTK's first-order model checker.

Reads the file that bench_fasteval writes (a "world N" line, its "object CELL
KIND" and "name TEXT CELL" lines, then "sentence NAME DEPTH FORMULA" lines in
NLTK's syntax, for each board) and prints, per sentence, "NAME SECONDS VALUE":
the time of Model.satisfy alone, and 1 or 0. A sentence that runs out of the
time limit prints "NAME -1 -1"; after one has, the deeper sentences on the
same board print "NAME -2 -1" (not run). The predicates mean what they mean
in Quillo: cells are column * 8 + row, a kind is 3 * shape + size + 1.

Usage: nltk_fasteval.py FILE SECONDS
"""
import signal
import sys
import time

from nltk.sem import Assignment, Model, Valuation
from nltk.sem.logic import Expression


class OutOfTime(Exception):
    pass


def on_alarm(signum, frame):
    raise OutOfTime()


def strictly_between(a, b, c):
    return a < b < c or a > b > c


def between(c1, c2, c3):
    x1, x2, x3 = c1 // 8, c2 // 8, c3 // 8
    y1, y2, y3 = c1 % 8, c2 % 8, c3 % 8
    columns = strictly_between(x1, x2, x3)
    rows = strictly_between(y1, y2, y3)
    return (columns and rows) or (columns and y1 == y2 == y3) or (rows and x1 == x2 == x3)


def make_model(objects, names):
    """objects: {cell: kind}; names: {text: cell}."""
    o = {c: "o%d" % c for c in objects}
    shape = {c: (k - 1) // 3 for c, k in objects.items()}
    size = {c: (k - 1) % 3 for c, k in objects.items()}
    cells = sorted(objects)
    pairs = [(a, b) for a in cells for b in cells]
    relations = {
        "circle": {(o[c],) for c in cells if shape[c] == 0},
        "square": {(o[c],) for c in cells if shape[c] == 1},
        "triangle": {(o[c],) for c in cells if shape[c] == 2},
        "large": {(o[c],) for c in cells if size[c] == 0},
        "medium": {(o[c],) for c in cells if size[c] == 1},
        "small": {(o[c],) for c in cells if size[c] == 2},
        "larger": {(o[a], o[b]) for a, b in pairs if size[a] < size[b]},
        "smaller": {(o[a], o[b]) for a, b in pairs if size[a] > size[b]},
        "leftof": {(o[a], o[b]) for a, b in pairs if a // 8 < b // 8},
        "rightof": {(o[a], o[b]) for a, b in pairs if a // 8 > b // 8},
        "frontof": {(o[a], o[b]) for a, b in pairs if a % 8 > b % 8},
        "backof": {(o[a], o[b]) for a, b in pairs if a % 8 < b % 8},
        "between": {(o[a], o[b], o[c]) for a in cells for b in cells for c in cells if between(a, b, c)},
    }
    entries = list(relations.items()) + [(text, o[cell]) for text, cell in names.items()]
    domain = set(o.values())
    return Model(domain, Valuation(entries)), Assignment(domain)


def main():
    path, seconds = sys.argv[1], int(sys.argv[2])
    signal.signal(signal.SIGALRM, on_alarm)
    worlds = []  # [objects, names, sentences]
    with open(path, encoding="ascii") as f:
        for line in f:
            words = line.split(None, 3)
            if words[0] == "world":
                worlds.append([{}, {}, []])
            elif words[0] == "object":
                worlds[-1][0][int(words[1])] = int(words[2])
            elif words[0] == "name":
                worlds[-1][1][words[1]] = int(words[2])
            elif words[0] == "sentence":
                worlds[-1][2].append((words[1], int(words[2]), words[3].strip()))
    for objects, names, sentences in worlds:
        if not sentences:
            continue
        model, assignment = make_model(objects, names)
        timed_out_at = None
        for name, depth, formula in sentences:
            if timed_out_at is not None and depth > timed_out_at:
                print(name, -2, -1, flush=True)
                continue
            expression = Expression.fromstring(formula)
            start = time.perf_counter()
            signal.alarm(seconds)
            try:
                value = model.satisfy(expression, assignment)
                signal.alarm(0)
                print(name, time.perf_counter() - start, 1 if value else 0, flush=True)
            except OutOfTime:
                timed_out_at = depth if timed_out_at is None else min(timed_out_at, depth)
                print(name, -1, -1, flush=True)


if __name__ == "__main__":
    main()
