#!/usr/bin/env python3
"""Designs and checks Kelpie levels.

    levelgen.py check LEVEL.xml              complete covers, random-play odds, one cover
    levelgen.py walk W H MAXROCKS SEED COUNT levels built from random slides (cover guaranteed)
    levelgen.py search W H ROCKS SEED        random rock sets that happen to have a cover

A level is good when every free cell can be covered, but only from a few
start cells and along few paths, so that random play rarely manages it.
"""
import random
import re
import sys

DIRS = [(0, -1), (1, 0), (0, 1), (-1, 0)]  # up, right, down, left


def slide(w, h, blocked, x, y, d):
    dx, dy = DIRS[d]
    cells = []
    while True:
        nx, ny = x + dx, y + dy
        if not (0 <= nx < w and 0 <= ny < h) or (blocked >> (ny * w + nx)) & 1:
            return cells
        cells.append((nx, ny))
        x, y = nx, ny


def count_full(w, h, barriers, limit=10**6):
    """Number of (start, path) full covers (capped), and the start cells that have one."""
    base = 0
    for (x, y) in barriers:
        base |= 1 << (y * w + x)
    free = w * h - len(set(barriers))
    total = 0
    starts = set()
    first = None

    def dfs(x, y, blocked, covered, path):
        nonlocal total, first
        if total >= limit:
            return
        moved = False
        for d in range(4):
            cells = slide(w, h, blocked, x, y, d)
            if not cells:
                continue
            moved = True
            nb = blocked
            for (cx, cy) in cells:
                nb |= 1 << (cy * w + cx)
            dfs(cells[-1][0], cells[-1][1], nb, covered + len(cells), path + [d])
        if not moved and covered == free:
            total += 1
            starts.add(path[0])
            if first is None:
                first = (path[0], path[1:])

    for y in range(h):
        for x in range(w):
            if (base >> (y * w + x)) & 1:
                continue
            dfs(x, y, base | (1 << (y * w + x)), 1, [(x, y)])
    return total, starts, first


def random_play(w, h, barriers, games=2000, seed=1):
    rng = random.Random(seed)
    base = 0
    for (x, y) in barriers:
        base |= 1 << (y * w + x)
    free_cells = [(x, y) for y in range(h) for x in range(w) if not (base >> (y * w + x)) & 1]
    wins = 0
    for _ in range(games):
        x, y = rng.choice(free_cells)
        blocked = base | (1 << (y * w + x))
        covered = 1
        while True:
            options = [c for c in (slide(w, h, blocked, x, y, d) for d in range(4)) if c]
            if not options:
                break
            cells = rng.choice(options)
            for (cx, cy) in cells:
                blocked |= 1 << (cy * w + cx)
            covered += len(cells)
            x, y = cells[-1]
        wins += covered == len(free_cells)
    return wins / games


def read_level(path):
    text = open(path).read()
    w = int(re.search(r'sizex="(\d+)"', text).group(1))
    h = int(re.search(r'sizey="(\d+)"', text).group(1))
    bars = [(int(a) - 1, int(b) - 1) for a, b in re.findall(r'<barier\s+x="(\d+)"\s+y="(\d+)"', text)]
    return w, h, bars


def main():
    if sys.argv[1] == "check":
        w, h, bars = read_level(sys.argv[2])
        total, starts, first = count_full(w, h, bars)
        print(f"{w}x{h}, {len(bars)} barriers, {w * h - len(bars)} free cells")
        print(f"full covers: {total}, from {len(starts)} start cells: {sorted(starts)}")
        print(f"random play covers everything in {random_play(w, h, bars):.2%} of games")
        if first:
            print("one solution: start", first[0], "then", "".join("URDL"[d] for d in first[1]))
        return
    if sys.argv[1] != "search":
        return
    w, h, n, seed = (int(a) for a in sys.argv[2:6])
    rng = random.Random(seed)
    tried = 0
    while True:
        tried += 1
        bars = set()
        while len(bars) < n:
            bars.add((rng.randrange(w), rng.randrange(h)))
        bars = sorted(bars)
        total, starts, _ = count_full(w, h, bars, limit=400)
        if 0 < total <= 40 and len(starts) <= 3:
            odds = random_play(w, h, bars, 3000)
            print(f"try {tried}: covers {total} from {sorted(starts)}; random {odds:.3%}; barriers {bars}", flush=True)



def build_from_walk(w, h, rng, steps):
    """A level made from a random walk of slides: each slide stops where the
    next cell is blocked, turned into a barrier when needed; the cells the
    walk never reaches become barriers too. Covers by construction."""
    bars = set()
    visited = set()
    x, y = rng.randrange(w), rng.randrange(h)
    visited.add((x, y))
    for _ in range(steps):
        moves = []
        for d, (dx, dy) in enumerate(DIRS):
            k = 0
            while True:
                nx, ny = x + dx * (k + 1), y + dy * (k + 1)
                if not (0 <= nx < w and 0 <= ny < h) or (nx, ny) in bars or (nx, ny) in visited:
                    break
                k += 1
                moves.append((d, k))
        if not moves:
            break
        d, k = rng.choice(moves)
        dx, dy = DIRS[d]
        for j in range(1, k + 1):
            visited.add((x + dx * j, y + dy * j))
        x, y = x + dx * k, y + dy * k
        stop = (x + dx, y + dy)
        if 0 <= stop[0] < w and 0 <= stop[1] < h and stop not in visited:
            bars.add(stop)
    for yy in range(h):
        for xx in range(w):
            if (xx, yy) not in visited:
                bars.add((xx, yy))
    return sorted(bars)


def walk_search(w, h, max_bars, seed, count):
    rng = random.Random(seed)
    found = 0
    tried = 0
    while found < count:
        tried += 1
        bars = build_from_walk(w, h, rng, 200)
        if len(bars) > max_bars:
            continue
        total, starts, _ = count_full(w, h, bars, limit=200)
        if 0 < total <= 12 and len(starts) <= 2:
            odds = random_play(w, h, bars, 3000)
            print(f"try {tried}: {len(bars)} barriers; covers {total} from {sorted(starts)}; random {odds:.3%}; {bars}",
                  flush=True)
            found += 1


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "walk":
        walk_search(*(int(a) for a in sys.argv[2:7]))
    else:
        main()
