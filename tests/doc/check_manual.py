#!/usr/bin/env python3
"""Checks the user's manual as it is shipped: Shift-JIS text with CR LF line
ends, lines that fit a console window, every switch of the usage line
described, and the program's version where the manual names it.

Usage: check_manual.py MANUAL --version VERSION   (both as CMake knows them)
"""

import argparse
import re
import sys
from pathlib import Path

# The switches of the help screen's usage line.
SWITCHES = ["/I", "/O", "/R", "/D", "/?", "/??"]

# In code page 932 a character's byte count is its width on the console, so
# the byte length of a line is its width in columns.
MAX_COLUMNS = 78


def problems(data: bytes, version: str) -> list[str]:
    found = []
    try:
        text = data.decode("cp932", errors="strict")
    except UnicodeDecodeError as error:
        return [f"not valid code page 932 at byte {error.start}: {error.reason}"]

    for match in re.finditer(rb"\r(?!\n)|(?<!\r)\n", data):
        line = data.count(b"\n", 0, match.start()) + 1
        kind = "bare CR" if match.group() == b"\r" else "bare LF"
        found.append(f"line {line}: {kind}; every line must end with CR LF")
    if data and not data.endswith(b"\r\n"):
        found.append("the last line has no CR LF")

    for number, line in enumerate(data.split(b"\r\n"), 1):
        if len(line) > MAX_COLUMNS:
            found.append(f"line {number}: {len(line)} columns, more than {MAX_COLUMNS}")

    for switch in SWITCHES:
        # "/?" must be described on its own, not only as the start of "/??".
        pattern = re.escape(switch) + ("(?!\\?)" if switch == "/?" else "")
        if not re.search(pattern, text, re.IGNORECASE):
            found.append(f"the switch {switch} is not described")

    # The title names the version, and so does the help screen's banner it shows.
    for named in (f"バージョン {version} ", f"WindowsXP  version {version}\r"):
        if named not in text:
            found.append(f"the version is not given as {named.strip()!r}")
    for other in re.findall(r"(?:バージョン|version) (\d+\.\d+)", text):
        if other != version:
            found.append(f"the manual names version {other}, the program is {version}")
    return found


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("manual", type=Path)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    path = args.manual
    try:
        data = path.read_bytes()
    except OSError as error:
        print(f"{path}: cannot read: {error}", file=sys.stderr)
        return 1
    if not data:
        print(f"{path}: empty", file=sys.stderr)
        return 1
    found = problems(data, args.version)
    for problem in found:
        print(f"{path}: {problem}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
