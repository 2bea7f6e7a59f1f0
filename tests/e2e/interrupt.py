#!/usr/bin/env python3
"""Runs a program and interrupts it, for the end-to-end rows on interruption.

    interrupt.py --signal TERM --seed 3 --within 0.08 -- PROGRAM ARGS...
    interrupt.py --signal INT --writing DIR [--named] --within 0.02 -- PROGRAM ARGS...
    interrupt.py --signal TERM --writing DIR --in-place --within 0.04 -- PROGRAM ARGS...
    interrupt.py --copies 2 -- PROGRAM ARGS...

The signal comes at a moment drawn from [0, within) seconds after the start, or
after the program is first seen writing a replacement in DIR: an unnamed file, or
with --named a named one, or with --in-place a file of DIR itself, written over;
a program that ends without being seen so fails. Under Wine a SIGINT is the
console's Ctrl-C.
--copies starts that many copies at once and sends no signal. --preload names a
library the program (not this script) is started with. Exits 0 when every copy
ended by the signal or with one of the --codes (0 unless given), else 2.
"""
import argparse
import os
import random
import resource
import signal
import subprocess
import sys
import time


def is_named_replacement(name):
    """The hidden replacement of the Linux program, or the Windows program's."""
    lower = name.lower()
    return name.startswith(".quorle-") or (lower.startswith("qrl") and lower.endswith(".tmp"))


def writes_replacement(pid, directory, named):
    """Whether the program has made its replacement in `directory`: a named one is
    in the listing; an unnamed one is open as "DIR/#inode (deleted)"."""
    if named:
        return any(is_named_replacement(name) for name in os.listdir(directory))
    try:
        names = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return False
    for name in names:
        try:
            target = os.readlink(f"/proc/{pid}/fd/{name}")
        except OSError:
            continue
        base = os.path.basename(target)
        if os.path.dirname(target) == directory and base.startswith("#") and base.endswith(" (deleted)"):
            return True
    return False


def writes_in_place(pid, directory):
    """Whether the program has a file of `directory` that is no replacement open for
    writing (the access mode in the low bits of its flags)."""
    try:
        names = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return False
    for name in names:
        try:
            target = os.readlink(f"/proc/{pid}/fd/{name}")
            with open(f"/proc/{pid}/fdinfo/{name}") as info:
                flags = int(next(l for l in info if l.startswith("flags:")).split()[1], 8)
        except (OSError, StopIteration):
            continue
        base = os.path.basename(target)
        if (os.path.dirname(target) == directory and flags & 3 and not base.startswith("#")
                and not is_named_replacement(base)):
            return True
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--signal", help="INT, TERM, HUP, QUIT or KILL")
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--within", type=float, default=0.0)
    parser.add_argument("--writing", help="wait until the program writes a replacement here")
    parser.add_argument("--named", action="store_true", help="a replacement with a name")
    parser.add_argument("--in-place", action="store_true", help="a file written over in place")
    parser.add_argument("--copies", type=int, default=1)
    parser.add_argument("--preload")
    parser.add_argument("--codes", default="0", help="the exit codes a copy may end with")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    env = dict(os.environ)
    if args.preload:
        env["LD_PRELOAD"] = args.preload

    # SIGQUIT would leave a core file beside the input.
    no_core = lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    children = [subprocess.Popen(command, env=env, preexec_fn=no_core) for _ in range(args.copies)]
    number = getattr(signal, "SIG" + args.signal) if args.signal else None
    if number is not None:
        child = children[0]
        if args.writing:
            directory = os.path.realpath(args.writing)
            seen = ((lambda: writes_in_place(child.pid, directory)) if args.in_place else
                    (lambda: writes_replacement(child.pid, directory, args.named)))
            while not seen():
                if child.poll() is not None:
                    print("interrupt.py: the program ended before it was seen writing "
                          + ("in place" if args.in_place else "a named replacement" if args.named
                             else "an unnamed replacement"), file=sys.stderr)
                    sys.exit(2)
                time.sleep(0.0005)
        time.sleep(random.Random(args.seed).uniform(0, args.within))
        if child.poll() is None:
            child.send_signal(number)
    # A program that does not end is a failure of its own, not a hung test run.
    endings = []
    for child in children:
        try:
            endings.append(child.wait(timeout=60))
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
            print("interrupt.py: the program had not ended a minute after the signal",
                  file=sys.stderr)
            sys.exit(2)
    accepted = {int(code) for code in args.codes.split(",")} | ({-number} if number else set())
    wrong = [code for code in endings if code not in accepted]
    if wrong:
        print(f"interrupt.py: ended with {endings}", file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
