#!/usr/bin/env python3
"""Runs copies of a program that sort one file onto itself at once, with a reader
of that file beside them, for the end-to-end rows on concurrent sorts.

    concurrent_sorts.py --file list.txt --copies 6 --rounds 3 --within 0.05 --seed 1 -- PROGRAM ARGS...

Each round puts the file's first content back (by a move, so that the reader never
sees it half written), starts the copies at moments drawn with the seed from
[0, within) seconds, and reads the file whole, again and again, until they have
all ended. Every read must find either the content the round began with or the
one the round ended with, and every round must end with the same content, holding
as many lines as the first: otherwise a reader saw the file empty or partial, or
lines were lost. --verbose sums up what was seen. Exits 0 when all held and every copy ended with one of the
--codes (0 unless given), else 2, saying what was seen.
"""
import argparse
import os
import random
import subprocess
import sys
import threading


def line_count(data):
    return data.count(b"\n") + (0 if data.endswith(b"\n") or not data else 1)


def read_whole(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None  # a moment with no file at all is a fault of its own


def put_back(path, data):
    temporary = os.path.join(os.path.dirname(path), ".concurrent-restore")
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--file", required=True, help="the file the copies sort onto itself")
    parser.add_argument("--copies", type=int, default=6)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--within", type=float, default=0.05)
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--codes", default="0", help="the exit codes a copy may end with")
    parser.add_argument("--verbose", action="store_true", help="sum up what was seen, on stderr")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    accepted = {int(code) for code in args.codes.split(",")}
    path = os.path.abspath(args.file)
    first = read_whole(path)
    rng = random.Random(args.seed)

    faults = []
    ended_with = None
    reads = lost = empty = partial = 0
    for round_number in range(args.rounds):
        if round_number > 0:
            put_back(path, first)
        seen = {}  # content -> how often a read found it
        stop = threading.Event()

        def reader():
            while not stop.is_set():
                data = read_whole(path)
                seen[data] = seen.get(data, 0) + 1

        watcher = threading.Thread(target=reader)
        watcher.start()
        delays = sorted(rng.uniform(0, args.within) for _ in range(args.copies))
        children, started = [], 0.0
        for delay in delays:
            stop.wait(delay - started)
            started = delay
            children.append(subprocess.Popen(command))
        endings = []
        for child in children:
            try:
                endings.append(child.wait(timeout=60))
            except subprocess.TimeoutExpired:
                child.kill()
                endings.append(child.wait())
        stop.set()
        watcher.join()
        final = read_whole(path)
        seen[final] = seen.get(final, 0) + 1  # the reader may not have come round again
        reads += sum(seen.values())

        where = f"round {round_number + 1}"
        if any(code not in accepted for code in endings):
            faults.append(f"{where}: the copies ended with {endings}")
        lost += line_count(first) - line_count(final or b"")
        if final is None or line_count(final) != line_count(first):
            faults.append(f"{where}: the file ended with {line_count(final or b'')} lines, "
                          f"it began with {line_count(first)}")
        if ended_with is not None and final != ended_with:
            faults.append(f"{where}: the file ended other than the first round's did")
        ended_with = ended_with if ended_with is not None else final
        for data, times in seen.items():
            if data not in (first, final):
                state = ("missing" if data is None else "empty" if not data else
                         f"partial ({len(data)} bytes)")
                faults.append(f"{where}: a reader found the file {state}, {times} times")
                empty += times if not data else 0
                partial += times if data else 0
    if args.verbose:
        print(f"concurrent_sorts.py: {args.rounds} rounds of {args.copies} copies: {reads} reads, "
              f"{empty} empty or missing, {partial} partial; {lost} lines lost", file=sys.stderr)
    if faults:
        print("concurrent_sorts.py: " + "\n  ".join(faults), file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
