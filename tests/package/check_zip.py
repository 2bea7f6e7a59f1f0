#!/usr/bin/env python3
"""Checks the Windows zip as a user gets it: one folder holding the stripped
quorle.exe, the manual as shipped and a readme that reads on the Windows console;
unpacked, the program runs under Wine and names its version and the manual
beside it.

Usage: check_zip.py --build-dir build/windows-release --version 1.0 --manual quorle10.txt
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tests" / "doc"))
from check_manual import shape_problems  # noqa: E402


def symbol_count(exe):
    """The COFF header's number of symbols: 0 once stripped."""
    offset = struct.unpack_from("<I", exe, 0x3C)[0]
    if exe[offset:offset + 4] != b"PE\0\0":
        raise ValueError("not a PE executable")
    return struct.unpack_from("<I", exe, offset + 4 + 12)[0]


def problems(archive, version, manual, work):
    found = []
    folder = f"quorle-{version}-win32"
    expected = {f"{folder}/quorle.exe", f"{folder}/{manual}", f"{folder}/readme.txt"}
    with zipfile.ZipFile(archive) as z:
        names = {n for n in z.namelist() if not n.endswith("/")}
        if names != expected:
            return [f"holds {sorted(names)}, expected {sorted(expected)}"]
        z.extractall(work)
    unpacked = work / folder

    if (unpacked / manual).read_bytes() != (SOURCE / "doc" / "quorle10.txt").read_bytes():
        found.append("the manual is not the file as shipped")
    readme = (unpacked / "readme.txt").read_bytes()
    found += [f"readme.txt: {p}" for p in shape_problems(readme)]
    for named in (version, manual):
        if named.encode() not in readme:
            found.append(f"readme.txt does not name {named}")
    if symbol_count((unpacked / "quorle.exe").read_bytes()) != 0:
        found.append("quorle.exe is not stripped")

    # Code page 932, so that the screen's Shift-JIS is the system's own.
    wine = [str(SOURCE / "scripts" / "wine-run.sh"), str(unpacked / "quorle.exe")]
    env = dict(os.environ, LC_ALL="ja_JP.UTF-8", LANG="ja_JP.UTF-8")
    screen = subprocess.run(wine + ["/??"], capture_output=True, env=env, cwd=work)
    if f'"{manual}"'.encode() not in screen.stdout:
        found.append(f"the help screen does not name the manual beside it: {screen.stdout[-300:]!r}")
    if not re.search(rb"\r\n\"quorle\.exe\" [^\r\n]*  version " + re.escape(version.encode()) + rb"\r\n",
                     screen.stdout):
        found.append(f"the help screen's version line is not version {version}")
    if b"is not original name" in screen.stdout:
        found.append("the program in the zip calls itself renamed")
    sorted_lines = subprocess.run(wine, input=b"pear\r\nApple\r\n", capture_output=True, env=env, cwd=work)
    if (sorted_lines.returncode, sorted_lines.stdout) != (0, b"Apple\r\npear\r\n"):
        found.append(f"the unpacked program sorted into {sorted_lines}")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", type=Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--manual", required=True, help="the manual's name beside the program")
    args = parser.parse_args()
    archive = args.build_dir / f"quorle-{args.version}-win32.zip"
    if not archive.exists():
        print(f"no {archive.name} in {args.build_dir}: {sorted(p.name for p in args.build_dir.glob('*.zip'))}")
        return 1
    with tempfile.TemporaryDirectory() as work:
        found = problems(archive, args.version, args.manual, Path(work))
    for problem in found:
        print(f"{archive.name}: {problem}")
    print(f"{archive.name}: " + ("FAILED" if found else "unpacked, ran under Wine and laid out as expected"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
