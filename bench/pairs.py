#!/usr/bin/env python3
"""Runs commands side by side, alternating, and records each run's time and memory.

    bench/pairs.py LAUNCH OUT_JSON ROUNDS NAME COMMAND [NAME COMMAND]...

Each COMMAND is split as the shell would split it; leading VAR=value words are set
in its environment, a last word `>FILE` sends its standard output into FILE (else
it goes to /dev/null), and it is started directly, without a shell in between. One
warm-up round, then ROUNDS rounds, each running every command once, in an order
shuffled anew each round (with a fixed seed), so that no command always runs
first or always follows the same one: a run can leave work to the next, as
written data that the next sync must flush. Taking turns this way, all commands
meet the same load on a shared, noisy machine, and a ratio of two commands can be
formed round by round.

Each run is started by LAUNCH, bench/Launch.cpp built, which gives its wall time
from just before the start to the end of the wait (what a user waits, exec and
exit included), user and system CPU time, and the peak resident set size the
kernel reports for the process. Writes them to OUT_JSON; exits 1 if any run fails.
"""
import json
import os
import random
import shlex
import subprocess
import sys


def parse(command):
    words = shlex.split(command)
    env = dict(os.environ)
    while words and "=" in words[0] and not words[0].startswith("="):
        name, value = words.pop(0).split("=", 1)
        env[name] = value
    into = []
    if words and words[-1].startswith(">"):
        into = ["-o", words.pop()[1:]]
    if not words:
        raise SystemExit(f"pairs.py: no program in {command!r}")
    return into + words, env


def run_once(launch, argv, env):
    done = subprocess.run([launch] + argv, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{shlex.join(argv)} exited with {done.returncode}")
    wall, user, system, peak = done.stdout.split()
    return {"wall": float(wall), "user": float(user), "system": float(system),
            "maxrss_kib": int(peak)}


def main():
    launch, out_json, rounds, *named = sys.argv[1:]
    rounds = int(rounds)
    if len(named) < 2 or len(named) % 2:
        raise SystemExit(__doc__)
    names, commands = named[0::2], [parse(c) for c in named[1::2]]
    runs = {name: [] for name in names}
    shuffle = random.Random(1)
    try:
        for r in range(rounds + 1):
            for i in shuffle.sample(range(len(names)), len(names)):
                result = run_once(launch, *commands[i])
                if r > 0:  # round 0 warms the page cache and the programs up
                    runs[names[i]].append(result)
    except RuntimeError as failure:
        print(f"pairs.py: {failure}", file=sys.stderr)
        sys.exit(1)
    with open(out_json, "w") as f:
        json.dump({"rounds": rounds, "results": [
            {"command": name, "command_line": command, "runs": runs[name]}
            for name, command in zip(names, named[1::2])]}, f, indent=1)


if __name__ == "__main__":
    main()
