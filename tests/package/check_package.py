#!/usr/bin/env python3
"""Checks a package as a user gets it, unpacked into a scratch folder.

    check_package.py deb --build-dir build/release --version 1.0 --manual quorle10.txt
    check_package.py zip --build-dir build/windows-release --version 1.0 --manual quorle10.txt

deb: unpacked with dpkg -x, the files are where Debian keeps them, the program
runs and names its version and manual, the man pages pass the lint, and the
package depends on the ICU library the program links or, with ICU's code linked
in, on the one holding ICU's data, which the program opens itself.
zip: one folder holding the stripped quorle.exe, the manual as shipped and a
readme that reads on the Windows console; the program runs under Wine and names
its version and the manual beside it.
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


def run(*command, **kw):
    return subprocess.run(command, capture_output=True, check=True, **kw)


def screen_problems(screen, version, manual):
    """The detailed help screen of the installed program names its version and the
    manual under the name it was installed with, and no renaming."""
    found = []
    if f'"{manual}"'.encode() not in screen:
        found.append(f"the help screen does not name the installed manual {manual}: {screen[-300:]!r}")
    if not re.search(rb"\r\n\"quorle\.exe\" [^\r\n]*  version " + re.escape(version.encode()) + rb"\r\n",
                     screen):
        found.append(f"the help screen's version line is not version {version}")
    if b"is not original name" in screen:
        found.append("the installed program calls itself renamed")
    return found


def icu_library(program):
    """The ICU library the program needs: one it links, or the data library it opens
    itself when ICU's code is linked in; None when it names neither."""
    for line in run("ldd", str(program), text=True).stdout.splitlines():
        if "libicuuc" in line and "=>" in line:
            return line.split("=>")[1].split()[0]
    named = re.search(rb"libicudata\.so\.[0-9]+", program.read_bytes())
    if named is None:
        return None
    cache = run("ldconfig", "-p", text=True).stdout
    found = re.search(r"^\s*" + re.escape(named.group().decode()) + r" .*=> (\S+)$", cache, re.M)
    return found.group(1) if found else None


def owning_package(path):
    """The Debian package a file of the system belongs to, without its architecture."""
    found = run("dpkg-query", "-S", os.path.realpath(path), text=True).stdout
    return found.split(":")[0].strip()


def deb_problems(deb, version, manual, root):
    found = []
    run("dpkg-deb", "-x", str(deb), str(root))

    utf8_manual = re.sub(r"\.txt$", ".utf8.txt", manual)
    expected = {"usr/bin/quorle", f"usr/share/doc/quorle/{manual}", f"usr/share/doc/quorle/{utf8_manual}",
                "usr/share/man/man1/quorle.1", "usr/share/man/ja/man1/quorle.1",
                "usr/share/bash-completion/completions/quorle"}
    files = {str(p.relative_to(root)) for p in root.rglob("*") if not p.is_dir()}
    if files != expected:
        found.append(f"files missing: {sorted(expected - files)}, not expected: {sorted(files - expected)}")
        return found

    shipped = (SOURCE / "doc" / manual).read_bytes()
    doc = root / "usr/share/doc/quorle"
    if (doc / manual).read_bytes() != shipped:
        found.append("the manual is not the Shift-JIS file as shipped")
    if (doc / utf8_manual).read_bytes() != shipped.decode("cp932").replace("\r\n", "\n").encode():
        found.append("the UTF-8 manual is not the shipped one in UTF-8 with LF line ends")

    program = root / "usr/bin/quorle"
    if b".symtab" in run("readelf", "-S", "-W", str(program)).stdout:
        found.append("the program is not stripped")
    sorted_lines = subprocess.run([program], input=b"pear\nApple\n", capture_output=True)
    if (sorted_lines.returncode, sorted_lines.stdout) != (0, b"Apple\r\npear\r\n"):
        found.append(f"the installed program sorted into {sorted_lines}")
    found += screen_problems(subprocess.run([program, "/??"], capture_output=True).stdout, version, manual)
    dependencies = run("dpkg-deb", "-f", str(deb), "Depends", text=True).stdout
    icu = icu_library(program)
    if icu is None:
        found.append("the program neither links ICU nor names ICU's data library")
    elif owning_package(icu) not in [d.split()[0] for d in dependencies.split(",")]:
        found.append(f"the package does not depend on {owning_package(icu)}: {dependencies.strip()}")

    for page, language in (("usr/share/man/man1/quorle.1", "en"), ("usr/share/man/ja/man1/quorle.1", "ja")):
        text = (root / page).read_text(encoding="utf-8")  # fails on anything but UTF-8
        if f'"quorle {version}"' not in next(l for l in text.splitlines() if l.startswith(".TH")):
            found.append(f"{page}: its title line does not name version {version}")
        lint = subprocess.run(["mandoc", "-T", "lint", "-W", "warning", root / page], capture_output=True, text=True)
        warned = subprocess.run(["man", "--warnings", "-l", root / page], capture_output=True, text=True,
                                env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))
        for output in (lint.stdout + lint.stderr, warned.stderr):
            if output.strip():
                found.append(f"{page}: {output.strip()}")
        # man finds the page where it was installed, in the language asked for.
        # (MANPATH, not -M: man looks in the language folders of its search path only.)
        shown = subprocess.run(["man", "-L", language, "quorle"], capture_output=True, text=True,
                               env=dict(os.environ, LC_ALL="C.UTF-8", MANPATH=str(root / "usr/share/man")))
        heading = "名前" if language == "ja" else "NAME"
        if shown.returncode != 0 or heading not in shown.stdout:
            found.append(f"man -L {language} quorle does not show {page}: {shown.stderr.strip()}")

    completion = subprocess.run(
        ["bash", "-c", 'source "$1" && complete -p quorle', "bash",
         root / "usr/share/bash-completion/completions/quorle"], capture_output=True, text=True)
    if completion.stdout.strip() != "complete -F _quorle quorle":
        found.append(f"the completion does not complete quorle: {completion.stdout}{completion.stderr}")
    return found


def symbol_count(exe):
    """The COFF header's number of symbols: 0 once stripped."""
    offset = struct.unpack_from("<I", exe, 0x3C)[0]
    if exe[offset:offset + 4] != b"PE\0\0":
        raise ValueError("not a PE executable")
    return struct.unpack_from("<I", exe, offset + 4 + 12)[0]


def zip_problems(archive, version, manual, work):
    found = []
    folder = f"quorle-{version}-win32"
    expected = {f"{folder}/quorle.exe", f"{folder}/{manual}", f"{folder}/readme.txt"}
    with zipfile.ZipFile(archive) as z:
        names = {n for n in z.namelist() if not n.endswith("/")}
        if names != expected:
            return [f"holds {sorted(names)}, expected {sorted(expected)}"]
        z.extractall(work)
    unpacked = work / folder

    if (unpacked / manual).read_bytes() != (SOURCE / "doc" / manual).read_bytes():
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
    found += screen_problems(subprocess.run(wine + ["/??"], capture_output=True, env=env, cwd=work).stdout,
                             version, manual)
    sorted_lines = subprocess.run(wine, input=b"pear\r\nApple\r\n", capture_output=True, env=env, cwd=work)
    if (sorted_lines.returncode, sorted_lines.stdout) != (0, b"Apple\r\npear\r\n"):
        found.append(f"the unpacked program sorted into {sorted_lines}")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["deb", "zip"])
    parser.add_argument("--build-dir", type=Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--manual", required=True, help="the manual's installed name")
    args = parser.parse_args()
    if args.kind == "deb":
        architecture = run("dpkg", "--print-architecture", text=True).stdout.strip()
        package, problems = args.build_dir / f"quorle_{args.version}_{architecture}.deb", deb_problems
    else:
        package, problems = args.build_dir / f"quorle-{args.version}-win32.zip", zip_problems
    if not package.exists():
        others = sorted(p.name for p in args.build_dir.glob("quorle*." + args.kind))
        print(f"no {package.name} in {args.build_dir}: {others}")
        return 1
    with tempfile.TemporaryDirectory() as work:
        found = problems(package, args.version, args.manual, Path(work))
    for problem in found:
        print(f"{package.name}: {problem}")
    print(f"{package.name}: " + ("FAILED" if found else "unpacked, run and laid out as expected"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
