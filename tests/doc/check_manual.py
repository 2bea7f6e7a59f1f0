#!/usr/bin/env python3
"""Checks the user's manual as it is shipped: Shift-JIS text with CR LF line
ends, lines that fit a console window, every switch of the usage line
described, the program's version where the manual names it, and the statements a
user relies on in the chapters where they are looked for.

Usage: check_manual.py MANUAL --version VERSION   (both as CMake knows them)
"""

import argparse
import re
import sys
from pathlib import Path

# The switches of the help screen's usage line.
SWITCHES = ["/I", "/O", "/R", "/D", "/?", "/??"]

# What the manual must say where a reader looks for it; each statement is one a
# row checks against the program: the end-to-end table, or the package tests for
# what the packages hold. (chapter title, pattern, the claim)
CLAIMS = [
    ("概要", r"2 倍から 3 倍[\s\S]*7 倍ほど", "how much memory a sort needs (2-3 times, about 7 for short lines)"),
    ("概要", r"64 ビットの\s+Windows では 4 GB[\s\S]*32 ビットの Windows\s+では[^。]*2 GB",
     "the memory the large-address-aware program has on 64-bit and on 32-bit Windows"),
    ("スイッチの説明", r"Windows では、ほかのプログラムが書き込み中[\s\S]*Linux では、書き込み中",
     "that only on Windows a file another program is writing cannot be opened"),
    ("スイッチの説明", r"省略した /O も、入力を読む前に", "that /O without a name is refused before any input is read"),
    ("改行コード", r"ただし標準入力からは", "that the bytes of a line change only as standard input drops them"),
    ("エラー報告", r"同じ失敗はいつも同じアドレス", "that the address stays the same from run to run"),
    ("エラー報告", r"\(232\)[\s\S]*\(1117\)", "what the numbers 232 and 1117 mean"),
    ("ファイルをその場", r"入力ファイルかどうかにかかわらず[\s\S]*ハードリンク[\s\S]*SIGKILL",
     "that any existing output is replaced whole, which files are written in place, and "
     "that only a forced end leaves one half written"),
    ("Linux", r"Ctrl-D", "that keyboard input ends with Ctrl-D on a Linux terminal"),
    ("Linux", r"/data/names\.txt は /D", "that a bare path is read as a switch"),
    ("Linux", r"ja_JP\.UTF-8", "that the locale's code set decides how the bytes are read"),
    ("Linux", r"2>&1 \| iconv -f CP932", "how to read the error report"),
    ("Linux", r"/usr/share/doc/quorle/", "where the manual is installed"),
    ("Linux", r"LC_ALL=en_US\.CP1252", "how to sort Windows-1252 text"),
    ("Linux", r"bash-completion", "that completion needs bash-completion installed and loaded"),
]

# Statements that were wrong once and must not come back. (chapter title, pattern, why)
WRONG = [
    ("Linux", r"Ctrl\+Z", "a Linux terminal ends input with Ctrl-D; Ctrl-Z stops the job"),
    ("エラー報告", r"その時々で変わ", "the address does not change from run to run"),
]

# In code page 932 a character's byte count is its width on the console, so
# the byte length of a line is its width in columns.
MAX_COLUMNS = 78


def shape_problems(data: bytes) -> list[str]:
    """What keeps a text from reading well on the Windows console: bytes that are
    not code page 932, lines not ended by CR LF, lines wider than the window."""
    found = []
    try:
        data.decode("cp932", errors="strict")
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
    return found


def chapters(text: str) -> dict[str, str]:
    """The manual's chapters by title: each heading stands between two rules."""
    parts = re.split(r"^-{20,}\r?\n(\d+\. .*?)\r?\n-{20,}\r?\n", text, flags=re.MULTILINE)
    return {re.sub(r"^\d+\. ", "", title): body for title, body in zip(parts[1::2], parts[2::2])}


def problems(data: bytes, version: str) -> list[str]:
    found = shape_problems(data)
    if found and found[0].startswith("not valid"):
        return found
    text = data.decode("cp932")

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

    by_title = chapters(text)
    for title, pattern, claim in CLAIMS:
        chapter = next((body for name, body in by_title.items() if name.startswith(title)), None)
        if chapter is None:
            found.append(f"no chapter {title}")
        elif not re.search(pattern, chapter):
            found.append(f"the chapter {title} does not say {claim}")
    for title, pattern, why in WRONG:
        for name, body in by_title.items():
            if name.startswith(title) and re.search(pattern, body):
                found.append(f"the chapter {name} says /{pattern}/, but {why}")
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
