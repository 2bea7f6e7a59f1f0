#!/usr/bin/env python3
"""Checks the bash completion: each row is a command line being typed, its last
word the one completed, and the replies bash would offer.

Usage: check_completion.py path/to/quorle.bash
"""
import os
import subprocess
import sys
import tempfile

# Source the completion, call it on the words given as parameters, print the
# replies and whether it asked for no space after them.
DRIVER = r'''
source "$1"; shift
compopt() { [[ $* == "-o nospace" ]] && nospace=1; }
COMP_WORDS=(quorle "$@"); COMP_CWORD=$#
_quorle
printf '%s\n' "${COMPREPLY[@]}"
echo "nospace=${nospace:-0}"
'''

FILES = ["in.txt", "input two.txt", "inner/x", "out.txt", "$(touch ran)"]

# (words, replies in any order, no space after the reply)
CASES = [
    ([""], ["/I", "/O", "/R", "/D"], False),
    (["-"], ["-I", "-O", "-R", "-D"], False),
    (["+"], ["+I", "+O", "+R", "+D"], False),
    # A letter already given, in any form, is not offered again.
    (["/r", "-Iin.txt", "/"], ["/O", "/D"], False),
    (["/Reverse", "+d", "/Oout.txt", "-"], ["-I"], True),
    (["/d"], ["/d"], False),
    # File names after the input and output letters, in either case and sign.
    (["/Iin"], ["/Iin.txt", "/Iinner/", r"/Iinput\ two.txt"], False),
    (["-oinn"], ["-oinner/"], True),
    (["+Oou"], ["+Oout.txt"], False),
    (["/Iinner/"], ["/Iinner/x"], False),
    # What is typed is read as the shell reads it, quotes and escapes undone.
    ([r"/Iinput\ t"], [r"/Iinput\ two.txt"], False),
    (['/I"input t'], [r"/Iinput\ two.txt"], False),
    (["/I'$(t"], [r"/I\$\(touch\ ran\)"], False),
    # A word without a sign is ignored by the program; a bare path is no switch name.
    (["in"], [], False),
    (["/data"], [], False),
    (["/Inothing"], [], False),
]


def main():
    script = os.path.abspath(sys.argv[1])
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for name in FILES:
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "w").close()
        for words, replies, nospace in CASES:
            result = subprocess.run(["bash", "-c", DRIVER, "bash", script, *words], cwd=work,
                                    capture_output=True, text=True)
            lines = result.stdout.splitlines()
            got = sorted(l for l in lines[:-1] if l)
            want = (sorted(replies), f"nospace={int(nospace)}")
            if result.returncode != 0 or result.stderr or (got, lines[-1:] and lines[-1]) != want:
                failures += 1
                print(f"FAILED: {words}: got {got} {lines[-1:]}, expected {want}"
                      + (f"\n    {result.stderr.strip()}" if result.stderr else ""))
        if os.path.exists(os.path.join(work, "ran")):
            failures += 1
            print("FAILED: completing ran a command the typed word held")
    print(f"completion: {len(CASES)} rows, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
