#!/usr/bin/env python3
"""Runs a program with standard output, standard error or both on terminals of
their own, for the end-to-end rows on what a terminal is shown.

    on_terminal.py --stdout --stderr -- PROGRAM ARGS...

Each named stream is a pseudo-terminal in raw mode, so that the bytes the program
writes reach it untouched (no CR is put before an LF); what each terminal got is
then written to this script's stream of the same name. A stream not named is left
as this script was given it. Exits as the program did.
"""
import argparse
import os
import pty
import select
import sys
import tty


def write_all(number, data):
    while data:
        data = data[os.write(number, data):]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stdout", action="store_true")
    parser.add_argument("--stderr", action="store_true")
    parser.add_argument("program", nargs="+")
    args = parser.parse_args()

    terminals = {}  # stream number -> (master, slave)
    for number, wanted in ((1, args.stdout), (2, args.stderr)):
        if wanted:
            master, slave = pty.openpty()
            tty.setraw(slave)
            terminals[number] = (master, slave)
    pid = os.fork()
    if pid == 0:
        for number, (_, slave) in terminals.items():
            os.dup2(slave, number)
        for master, slave in terminals.values():
            os.close(master)
            os.close(slave)
        os.execvp(args.program[0], args.program)
    for _, slave in terminals.values():
        os.close(slave)

    got = {number: bytearray() for number in terminals}
    reading = {master: number for number, (master, _) in terminals.items()}
    while reading:
        ready, _, _ = select.select(list(reading), [], [])
        for master in ready:
            try:
                data = os.read(master, 65536)
            except OSError:  # EIO: the program's side of the terminal is closed
                data = b""
            if data:
                got[reading[master]] += data
            else:
                del reading[master]
    _, status = os.waitpid(pid, 0)
    for number, data in got.items():
        write_all(number, bytes(data))
    sys.exit(os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()
