#!/usr/bin/env python3
"""Checks a package as a user gets it, unpacked into a scratch folder.

    check_package.py deb --build-dir build/release --version 1.0 --manual quorle10.txt
    check_package.py zip --build-dir build/windows-release --version 1.0 --manual quorle10.txt

deb: unpacked with dpkg -x, the files are where Debian keeps them, the program
runs and names its version and manual, the man pages pass the lint and name the
manual where it was installed (by the package, and by cmake --install under
another prefix), the package depends on the ICU library the program links or,
with ICU's code linked in, on the one holding ICU's data, which the program
opens itself, its copyright file carries the terms of every library linked in,
and lintian finds nothing the package's overrides do not answer.
zip: one folder holding the stripped quorle.exe, the manual as shipped, a readme
and the licence notices, which read on the Windows console; the notices carry
quorle's licence and those of every library linked in, as the toolchain's
copyright file gives them; the program runs under Wine and names its version
and the manual beside it.

The libraries linked in are read from the linker's map of the build's program.
"""
import argparse
import gzip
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


# Each archive whose code a program may link in, by what its notice is filed
# under; None for those whose licence asks for no notice (glibc's
# libc_nonshared.a, whose licence lets it be linked without condition).
ARCHIVE_NOTICES = {
    "libicuuc.a": "ICU", "libicui18n.a": "ICU",
    "libstdc++.a": "GCC", "libgcc.a": "GCC", "libgcc_eh.a": "GCC",
    "libc_nonshared.a": None,
    "libmingw32.a": "MinGW-w64", "libmingwex.a": "MinGW-w64", "libmsvcrt.a": "MinGW-w64",
    "libmoldname.a": "MinGW-w64", "libpthread.a": "winpthreads", "libwinpthread.a": "winpthreads",
}


def linked_code(link_map):
    """The archives whose code the linker put into the program, as {archive's path:
    members}: the build's own archives (named by paths relative to it) and the
    stubs of Windows import libraries, which hold no code, left out."""
    text = link_map.read_text(errors="replace")
    section = text.split("Archive member included", 1)[-1]
    section = re.split(r"\n(?:Discarded input sections|Allocating common symbols|Memory Configuration)", section)[0]
    found = {}
    for archive, member in re.findall(r"^(\S+\.a)\(([^)]+)\)", section, re.M):
        name = Path(archive).name
        if not Path(archive).is_absolute() or re.fullmatch(r"(lib\w+[ht]|\w*?[ds]\d+)\.o", member):
            continue
        found.setdefault(archive, set()).add(member)
    return found


def notices_needed(link_map):
    """What the program's notices must cover, {kind: an archive of that kind}, and
    the archives linked in that no notice is known for."""
    needed, unknown = {}, []
    for archive in linked_code(link_map):
        name = Path(archive).name
        if name not in ARCHIVE_NOTICES:
            unknown.append(archive)
        elif ARCHIVE_NOTICES[name]:
            needed.setdefault(ARCHIVE_NOTICES[name], archive)
    return needed, unknown


def words(text):
    """A licence text with its layout dropped: Debian's " ." lines, the indents
    and the line breaks, so that the same terms compare equal however wrapped."""
    return " ".join(line.strip() for line in text.splitlines() if line.strip() not in (".", ""))


def dep5_paragraph(copyright_file, files):
    """The paragraph of a machine-readable copyright file for a Files pattern."""
    for paragraph in re.split(r"\n\s*\n", Path(copyright_file).read_text()):
        if re.match(r"Files: *" + re.escape(files) + r"\s*$", paragraph, re.M):
            return paragraph
    return None


def copyright_problems(copyright_text, link_map):
    """The Debian copyright file: machine-readable, with quorle's terms and those of
    every library the program links in, as the library's own package states them."""
    found = []
    if not copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"):
        found.append("the copyright file is not machine-readable")
    license_terms = (SOURCE / "LICENSE").read_text().split("\n\n", 2)[2]
    if words(license_terms) not in words(copyright_text):
        found.append("the copyright file does not hold quorle's licence as LICENSE gives it")
    needed, unknown = notices_needed(link_map)
    found += [f"linked in with no notice known: {archive}" for archive in unknown]
    if "ICU" in needed:
        upstream = dep5_paragraph(f"/usr/share/doc/{owning_package(needed['ICU'])}/copyright", "*")
        if upstream is None:
            found.append(f"the copyright file of {needed['ICU']}'s package has no upstream paragraph")
        else:
            holders = re.search(r"^Copyright: *(.*(?:\n[ \t].*)*)", upstream, re.M).group(1)
            terms = upstream.split("\nLicense:", 1)[1].split("\n", 1)[1]
            for part, text in (("copyright", holders), ("licence", terms)):
                if words(text) not in words(copyright_text):
                    found.append(f"the copyright file does not hold ICU's {part}, as ICU's package gives it")
    if "GCC" in needed:
        for named in ("GCC RUNTIME LIBRARY EXCEPTION", "/usr/share/common-licenses/GPL-3"):
            if named not in copyright_text:
                found.append(f"the copyright file names no {named}, under which the C++ library is linked in")
    return found


def lintian_problems(deb):
    """lintian's tags on the package, pedantic, informational and experimental
    ones too, but for those the package's overrides answer."""
    checked = subprocess.run(["lintian", "--pedantic", "--display-info", "--display-experimental", str(deb)],
                             capture_output=True, text=True)
    tags = [line for line in checked.stdout.splitlines() if re.match(r"[EWIPX]: ", line)]
    if checked.returncode not in (0, 1) or re.search(r"^(?!running with root).+", checked.stderr, re.M):
        return [f"lintian did not run: {checked.stderr.strip()}"]
    return [f"lintian: {tag}" for tag in tags]


def gzip_problems(data, name):
    """Compressed as Debian wants, so that the same page gives the same bytes: no
    name and no time stamp in the header."""
    if data[:2] != b"\x1f\x8b":
        return [f"{name} is not gzip'd"]
    if data[3] & 0x08 or data[4:8] != bytes(4):
        return [f"{name} carries a file name or a time stamp in its gzip header"]
    return []


def man_page_problems(page, language, version, docdir, manual, man_root):
    """A man page as installed: gzip'd, UTF-8, the version in its title, the lint
    and man silent on it, found by man in its language, its FILES section naming
    the manual in the directory it was installed in."""
    found = []
    data = page.read_bytes()
    found += gzip_problems(data, page.name)
    if found:
        return found
    text = gzip.decompress(data).decode("utf-8")  # fails on anything but UTF-8
    if f'"quorle {version}"' not in next(l for l in text.splitlines() if l.startswith(".TH")):
        found.append(f"{page}: its title line does not name version {version}")
    files_section = re.search(r"^\.SH (?:FILES|ファイル)\n(.*?)^\.SH ", text, re.M | re.S)
    if files_section is None or f".I {docdir}/{manual}\n" not in files_section.group(1):
        found.append(f"{page}: the FILES section does not name {docdir}/{manual}")
    lint = subprocess.run(["mandoc", "-T", "lint", "-W", "warning", page], capture_output=True, text=True)
    warned = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                            env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))
    for output in (lint.stdout + lint.stderr, warned.stderr):
        if output.strip():
            found.append(f"{page}: {output.strip()}")
    # man finds the page where it was installed, in the language asked for.
    # (MANPATH, not -M: man looks in the language folders of its search path only.)
    shown = subprocess.run(["man", "-L", language, "quorle"], capture_output=True, text=True,
                           env=dict(os.environ, LC_ALL="C.UTF-8", MANPATH=str(man_root)))
    heading = "名前" if language == "ja" else "NAME"
    if shown.returncode != 0 or heading not in shown.stdout:
        found.append(f"man -L {language} quorle does not show {page}: {shown.stderr.strip()}")
    return found


MAN_PAGES = (("man1/quorle.1.gz", "en"), ("ja/man1/quorle.1.gz", "ja"))


def deb_problems(deb, version, manual, root, build_dir):
    found = []
    run("dpkg-deb", "-x", str(deb), str(root))

    utf8_manual = re.sub(r"\.txt$", ".utf8.txt", manual)
    expected = {"usr/bin/quorle", f"usr/share/doc/quorle/{manual}", f"usr/share/doc/quorle/{utf8_manual}",
                "usr/share/doc/quorle/copyright", "usr/share/doc/quorle/changelog.Debian.gz",
                "usr/share/man/man1/quorle.1.gz", "usr/share/man/ja/man1/quorle.1.gz",
                "usr/share/bash-completion/completions/quorle", "usr/share/lintian/overrides/quorle"}
    files = {str(p.relative_to(root)) for p in root.rglob("*") if not p.is_dir()}
    if files != expected:
        found.append(f"files missing: {sorted(expected - files)}, not expected: {sorted(files - expected)}")
        return found

    found += lintian_problems(deb)
    found += copyright_problems((root / "usr/share/doc/quorle/copyright").read_text(), build_dir / "quorle.map")
    changelog = (root / "usr/share/doc/quorle/changelog.Debian.gz").read_bytes()
    found += gzip_problems(changelog, "changelog.Debian.gz")
    package_version = run("dpkg-deb", "-f", str(deb), "Version", text=True).stdout.strip()
    if not found and not gzip.decompress(changelog).startswith(f"quorle ({package_version}) ".encode()):
        found.append(f"the changelog's latest entry is not the package's version {package_version}")
    recommended = run("dpkg-deb", "-f", str(deb), "Recommends", text=True).stdout
    if "bash-completion" not in [r.split()[0] for r in recommended.split(",") if r.strip()]:
        found.append(f"the package does not recommend bash-completion, which loads its completion: {recommended}")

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

    for page, language in MAN_PAGES:
        found += man_page_problems(root / "usr/share/man" / page, language, version, "/usr/share/doc/quorle",
                                   manual, root / "usr/share/man")
    # Installed from the build under another prefix, the pages name the manual there.
    prefix = root / "elsewhere"
    run("cmake", "--install", str(build_dir), "--prefix", str(prefix))
    for page, language in MAN_PAGES:
        found += man_page_problems(prefix / "share/man" / page, language, version,
                                   f"{prefix}/share/doc/quorle", manual, prefix / "share/man")

    # bash-completion's loader, looking under the package's data directory as it
    # looks under /usr/share, finds the completion, which then completes quorle.
    completion = subprocess.run(
        ["bash", "-c", 'source /usr/share/bash-completion/bash_completion && XDG_DATA_DIRS="$1" '
         '__load_completion quorle && complete -p quorle', "bash", root / "usr/share"],
        capture_output=True, text=True)
    if completion.stdout.strip() != "complete -F _quorle quorle":
        found.append(f"bash-completion does not load the completion of quorle: {completion.stdout}"
                     f"{completion.stderr}")
    return found


def coff_header(exe):
    """The COFF header's number of symbols (0 once stripped) and characteristics."""
    offset = struct.unpack_from("<I", exe, 0x3C)[0]
    if exe[offset:offset + 4] != b"PE\0\0":
        raise ValueError("not a PE executable")
    return struct.unpack_from("<I", exe, offset + 4 + 12)[0], struct.unpack_from("<H", exe, offset + 4 + 18)[0]


LARGE_ADDRESS_AWARE = 0x0020  # of the characteristics: 4 GB of addresses on 64-bit Windows


# What the Windows notices must say for each kind of library linked in: the
# headings of their sections in packaging/windows/notices.txt.
WINDOWS_NOTICES = {
    "GCC": ["GCC's C++ library and support library"],
    "MinGW-w64": ["The MinGW-w64 run-time\r\n", "The MinGW-w64 run-time's number conversions (gdtoa)"],
    "winpthreads": ["The threads library (winpthreads)", "The threads library's headers"],
}


def windows_notice_problems(notices, link_map):
    """license.txt: quorle's licence, then a section for each library linked in,
    whose terms are those the toolchain's copyright file gives, word for word."""
    found = []
    license_text = (SOURCE / "LICENSE").read_text().replace("\n", "\r\n")
    if not notices.startswith(license_text):
        found.append("license.txt does not begin with quorle's LICENSE")
    needed, unknown = notices_needed(link_map)
    found += [f"linked into quorle.exe with no notice known: {archive}" for archive in unknown]
    for kind in needed:
        for heading in WINDOWS_NOTICES[kind]:
            if heading not in notices:
                found.append(f"license.txt has no section {heading.strip()!r}, for {needed[kind]}")
    # The terms of each section, after its copyright line, as the system states them.
    toolchain = set()
    for archive in linked_code(link_map):
        if ARCHIVE_NOTICES.get(Path(archive).name) in ("MinGW-w64", "winpthreads"):
            toolchain.add(f"/usr/share/doc/{owning_package(archive)}/copyright")
    stated = " ".join(words(Path(f).read_text()) for f in sorted(toolchain))
    for section in re.split(r"\r\n[^\r\n]+\r\n-{3,}\r\n", notices)[1:]:
        terms = section.split("Copyright", 1)
        if len(terms) == 2:
            for paragraph in terms[1].split("\r\n\r\n")[1:]:
                if words(paragraph) and words(paragraph) not in stated:
                    found.append(f"license.txt's terms are not the toolchain's: {paragraph[:60]!r}")
    return found


def zip_problems(archive, version, manual, work, build_dir):
    found = []
    folder = f"quorle-{version}-win32"
    expected = {f"{folder}/quorle.exe", f"{folder}/{manual}", f"{folder}/readme.txt", f"{folder}/license.txt"}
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
    for named in (version, manual, "license.txt"):
        if named.encode() not in readme:
            found.append(f"readme.txt does not name {named}")
    notices = (unpacked / "license.txt").read_bytes()
    found += [f"license.txt: {p}" for p in shape_problems(notices)]
    found += windows_notice_problems(notices.decode("cp932"), build_dir / "quorle.map")
    symbols, characteristics = coff_header((unpacked / "quorle.exe").read_bytes())
    if symbols != 0:
        found.append("quorle.exe is not stripped")
    # The manual gives its limits on 64-bit Windows by this.
    if not characteristics & LARGE_ADDRESS_AWARE:
        found.append("quorle.exe is not large-address-aware")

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
    parser.add_argument("--deb-revision", help="the Debian package's revision")
    args = parser.parse_args()
    if args.kind == "deb":
        architecture = run("dpkg", "--print-architecture", text=True).stdout.strip()
        package = args.build_dir / f"quorle_{args.version}-{args.deb_revision}_{architecture}.deb"
        problems = deb_problems
    else:
        package, problems = args.build_dir / f"quorle-{args.version}-win32.zip", zip_problems
    if not package.exists():
        others = sorted(p.name for p in args.build_dir.glob("quorle*." + args.kind))
        print(f"no {package.name} in {args.build_dir}: {others}")
        return 1
    with tempfile.TemporaryDirectory() as work:
        found = problems(package, args.version, args.manual, Path(work), args.build_dir)
    for problem in found:
        print(f"{package.name}: {problem}")
    print(f"{package.name}: " + ("FAILED" if found else "unpacked, run and laid out as expected"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
