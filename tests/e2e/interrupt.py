#!/usr/bin/env python3
"""Runs a program and interrupts it, for the end-to-end rows on interruption.

    interrupt.py --signal TERM --seed 3 --within 0.08 -- PROGRAM ARGS...
    interrupt.py --signal INT --writing DIR [--named] --within 0.02 -- PROGRAM ARGS...
    interrupt.py --signal TERM --writing DIR --in-place --within 0.04 -- PROGRAM ARGS...
    interrupt.py --signal INT --reading FILE --within 0.5 --codes 58 -- PROGRAM ARGS...
    interrupt.py --copies 2 -- PROGRAM ARGS...

The signal comes at a moment drawn with the seed from [0, within) seconds after
the start; or after the program is first seen writing a replacement in DIR (an
unnamed file, or with --named a named one, or with --in-place a file of DIR
itself, written over); or after it is first seen holding FILE open. A program
that ends before it is seen so fails.

The program starts with the interruptions at their default actions and none held,
whatever this script was started with (a background job of a shell ignores
SIGINT), and with no core file. It must end by the signal, or with one of the
--codes, which with --signal are the exit codes of an interrupted program (58
from the Windows build's Ctrl-C handler under Wine). An exit with 0 is never an
interruption: the signal came too late, or the program never saw it. The program
then did its work in T seconds from the moment the wait began (until it ended,
or with --writing until its replacement was last seen), and runs once more with
the signal at the seed's share of T / 4, which only a run four times as fast as
that one misses (the second sorts what the first sorted, which under Wine took a
third of the time); a second miss fails. So every row that passes has
interrupted the program.

--copies starts that many copies at once; only the first gets the signal, and
without --signal each may end with one of the --codes (0 unless given).
--preload names a library the program (not this script) is started with. Exits
0 when every copy ended so, else 2.
"""
import argparse
import os
import random
import resource
import select
import signal
import subprocess
import sys
import time

INTERRUPTIONS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)


def fail(message):
    print("interrupt.py: " + message, file=sys.stderr)
    sys.exit(2)


def start_fresh():
    """In the child before it runs the program: what a program started from an
    interactive shell in the foreground has."""
    for number in INTERRUPTIONS:
        signal.signal(number, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_SETMASK, [])
    # SIGQUIT would leave a core file beside the input.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def is_named_replacement(name):
    """The hidden replacement of the Linux program, or the Windows program's."""
    lower = name.lower()
    return name.startswith(".quorle-") or (lower.startswith("qrl") and lower.endswith(".tmp"))


def open_files(pid):
    """What the process holds open, as the system names it."""
    try:
        names = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return
    for name in names:
        try:
            yield os.readlink(f"/proc/{pid}/fd/{name}")
        except OSError:
            continue


def writes_replacement(pid, directory, named):
    """Whether the program has made its replacement in `directory`: a named one is
    in the listing; an unnamed one is open as "DIR/#inode (deleted)"."""
    if named:
        return any(is_named_replacement(name) for name in os.listdir(directory))
    for target in open_files(pid):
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


def reads(pid, path):
    return any(target == path for target in open_files(pid))


class Copy:
    """One running copy of the program, watched through a descriptor of its own, so
    that its end is seen at once and a signal never reaches another process."""

    def __init__(self, command, env):
        self.process = subprocess.Popen(command, env=env, preexec_fn=start_fresh)
        self.handle = os.pidfd_open(self.process.pid)

    def ended_within(self, seconds):
        return bool(select.select([self.handle], [], [], max(seconds, 0))[0])

    def signal(self, number):
        signal.pidfd_send_signal(self.handle, number)

    def wait(self, what):
        # A program that does not end is a failure of its own, not a hung test run.
        try:
            return self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            fail(f"the program had not ended a minute after {what}")
        finally:
            os.close(self.handle)


def wait_for_anchor(copy, args):
    """Waits until the moment the signal's delay counts from. Gives what tells
    that the program is still at it, when that is watched."""
    if args.writing:
        directory = os.path.realpath(args.writing)
        if args.in_place:
            seen = lambda: writes_in_place(copy.process.pid, directory)
            what = "writing in place"
        else:
            seen = lambda: writes_replacement(copy.process.pid, directory, args.named)
            what = "writing " + ("a named" if args.named else "an unnamed") + " replacement"
    elif args.reading:
        path = os.path.realpath(args.reading)
        seen = lambda: reads(copy.process.pid, path)
        what = "holding " + path + " open"
    else:
        return None
    while not seen():
        if copy.ended_within(0.0005):
            fail(f"the program ended with {copy.wait('the start')} before it was seen {what}")
    return seen if args.writing else None


def interrupt_once(command, env, args, number, delay):
    """Runs the program with the signal `delay` seconds after the anchor. Gives its
    exit code and how long after the anchor it did its work: until it ended, or
    with --writing until its replacement was last seen (under Wine the end of a
    process comes tens of milliseconds after its work)."""
    copy = Copy(command, env)
    still_writing = wait_for_anchor(copy, args)
    anchor = time.monotonic()
    last = anchor
    signalled = False
    while True:
        now = time.monotonic()
        if not signalled and now >= anchor + delay:
            copy.signal(number)
            signalled = True
        if signalled and not still_writing:
            break
        wait = anchor + delay - now if not signalled else 0.0005
        if copy.ended_within(min(wait, 0.0005) if still_writing else wait):
            break
        if still_writing and still_writing():
            last = time.monotonic()
    code = copy.wait("the signal")
    return code, (last if still_writing else time.monotonic()) - anchor


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--signal", help="INT, TERM, HUP, QUIT or KILL")
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--within", type=float, default=0.0)
    parser.add_argument("--writing", help="wait until the program writes a replacement here")
    parser.add_argument("--named", action="store_true", help="a replacement with a name")
    parser.add_argument("--in-place", action="store_true", help="a file written over in place")
    parser.add_argument("--reading", help="wait until the program holds this file open")
    parser.add_argument("--copies", type=int, default=1)
    parser.add_argument("--preload")
    parser.add_argument("--codes", help="the exit codes a copy may end with (see above)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    env = dict(os.environ)
    if args.preload:
        env["LD_PRELOAD"] = args.preload
    codes = {int(code) for code in (args.codes or "0").split(",")}

    if not args.signal:
        copies = [Copy(command, env) for _ in range(args.copies)]
        endings = [copy.wait("the start") for copy in copies]
        if any(code not in codes for code in endings):
            fail(f"ended with {endings}")
        return

    number = getattr(signal, "SIG" + args.signal)
    interrupted = {-number} | (codes - {0} if args.codes else set())
    others = [Copy(command, env) for _ in range(args.copies - 1)]
    share = random.Random(args.seed).uniform(0, 1)
    delay = share * args.within
    code, took = interrupt_once(command, env, args, number, delay)
    if code == 0:
        delay = share * took / 4
        code, again = interrupt_once(command, env, args, number, delay)
        if code == 0:
            fail(f"the program was not interrupted: it ended with 0 twice, {took:.3f} s "
                 f"and {again:.3f} s after the wait began")
        took = again
    endings = [copy.wait("the start") for copy in others]
    if code not in interrupted or any(c not in codes | {0} for c in endings):
        fail(f"ended with {[code] + endings}, {took:.3f} s after the wait began and "
             f"{took - delay:.3f} s after the signal")


if __name__ == "__main__":
    main()
