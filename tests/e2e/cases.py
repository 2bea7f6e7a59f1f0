"""The end-to-end table: one row per behaviour a user can see.

Messages are built here from their Japanese text and encoded as code page 932,
never copied from the program's output. Where a result differs between Linux and
Windows by design (error numbers, path separators, the system's error text), the
row says so through `context.platform`.
"""
import dataclasses
import os
import re
import shutil
import stat
import subprocess
from typing import Callable, Dict, List, Optional


@dataclasses.dataclass
class Context:
    work: str
    platform: str
    executable: str
    codepage: Optional[int] = None  # of a Windows run

    def path(self, name):
        return os.path.join(self.work, name)


@dataclasses.dataclass
class Expect:
    code: int = 0
    stdout: Optional[bytes] = b""
    stderr: object = None  # bytes, a compiled pattern, or None for "nothing"
    files: Dict[str, Optional[bytes]] = dataclasses.field(default_factory=dict)


@dataclasses.dataclass
class Case:
    name: str
    args: List[object] = dataclasses.field(default_factory=list)
    stdin: Optional[bytes] = None
    stdin_path: Optional[str] = None
    stdout_path: Optional[str] = None
    files: Dict[str, bytes] = dataclasses.field(default_factory=dict)
    env: Optional[Dict[str, str]] = None
    expect: object = dataclasses.field(default_factory=Expect)  # Expect or Context -> Expect
    platforms: tuple = ()
    executable_name: Optional[str] = None
    setup: Optional[Callable] = None  # may return a reason to skip
    run_as: Optional[Callable] = None
    check: Optional[Callable] = None

    def expected(self, context):
        return self.expect(context) if callable(self.expect) else self.expect


def sjis(text):
    return text.encode("cp932")


def crlf(*lines):
    return b"".join((l if isinstance(l, bytes) else l.encode()) + b"\r\n" for l in lines)


OUTPUT_REFUSED = crlf(sjis("指定した出力ファイルに書き出せません。"))
INPUT_MISSING = crlf(sjis("指定した入力ファイルが見つかりません。"))


def empty_input(name):
    return crlf(b" " + name + sjis(" は空ファイルです。"))


def report(kind, message):
    """The error report as a pattern: only the code address is left open."""
    def expect(context):
        if context.platform == "windows" and context.codepage != 932:
            # The report goes through the OEM code page; Japanese text has no faithful
            # form on a Western system, so only the kind of the error is checked there.
            return re.compile(re.escape(kind.encode()) + b" .+\r\n.+\r\n", re.DOTALL)
        module = os.path.basename(context.executable).encode()
        text = message(context) if callable(message) else message
        head = (re.escape(kind.encode() + sjis(" がモジュール ") + module + sjis(" の "))
                + b"[0-9A-F]{8}" + re.escape(sjis(" で発生しました。") + b"\r\n"))
        if isinstance(text, re.Pattern):  # where the system's own words vary
            return re.compile(head + text.pattern + rb"\.\r\n", re.DOTALL)
        if not text.endswith(b"."):
            text += b"."
        return re.compile(head + re.escape(text + b"\r\n"), re.DOTALL)
    return expect


DISK_FULL = sjis("ディスクがいっぱいです")
BAD_PATH = sjis("ファイル名の指定が間違っています")
ACCESS_DENIED = sjis("ファイルへのアクセスが拒否されました")


def failed(kind, message, stdout=b"", files=None):
    pattern = report(kind, message)
    return lambda c: Expect(code=1, stdout=stdout, stderr=pattern(c), files=files or {})


# ---------------------------------------------------------------- help screen

def help_screen(program_base, detailed, notice_name=None):
    """The usage and version screen, line by line as the help front writes it."""
    usage = program_base + sjis(" [/?[?]]|[/Iファイル名] [/O[ファイル名]] [/R] [/D]")
    lines = [b"", sjis("入力データを行単位でソートし、重複行を削除して出力する。"), b"", usage]
    if not detailed:
        lines += [b"", sjis(" [/??]          より詳細な使い方を表示する。")]
    else:
        lines += [b"",
                  sjis(" [/?]           簡単な使い方と、バージョン、作者情報を表示する。"),
                  sjis("                [-?] [+?]でも同じ処理を行い、他のパラメータは無視する。"),
                  sjis('                さらに詳しい説明は、"quorle10.txt"参照のこと。'),
                  b""]
    lines.append(sjis(" [/Iファイル名] 入力ファイルを指定する。デフォルトは標準入力。"))
    if detailed:
        lines.append(b"")
    lines.append(sjis(" [/Oファイル名] 出力ファイルを指定する。デフォルトは標準出力。"))
    if detailed:
        lines += [sjis("                ファイル名が未指定の場合は、"),
                  sjis('                実行ファイルの拡張子を".txt"にしたファイルとなる。'),
                  sjis("                ※確認せずに上書きするので注意！"),
                  b""]
    lines.append(sjis(" [/R]           ソート順を降順にする。デフォルトは昇順。"))
    if detailed:
        lines.append(b"")
    lines.append(sjis(" [/D]           重複行の削除を行う。デフォルトは削除しない。"))
    if detailed:
        lines += [b"", usage]
    lines += [b"", b'"quorle.exe" for command-prompt of WindowsXP  version 1.0']
    if notice_name is not None:
        lines.append(b' ( "' + notice_name + b'" is not original name )')
    lines.append(b"Copyright (C) 2026 the quorle authors")
    assert len(lines) == (24 if detailed else 13) + (notice_name is not None)
    return crlf(*lines)


def own_base(context):
    name = os.path.basename(context.executable)
    return name[: name.rfind(".")] if "." in name else name


def help_case(name, args, detailed, **kw):
    return Case(name, args=args,
                expect=lambda c: Expect(stdout=help_screen(own_base(c).encode(), detailed)), **kw)


# ---------------------------------------------------------------- setup helpers

def make_symlink(link, target):
    def setup(context):
        if context.platform != "linux":
            return "symbolic links are a Linux case"
        os.symlink(target, context.path(link))
    return setup


def chmod(name, mode):
    def setup(context):
        os.chmod(context.path(name), mode)
    return setup


def as_unprivileged(context):
    """Root is never denied access, so those cases run as nobody."""
    if os.geteuid() != 0:
        return []
    os.chmod(context.work, 0o777)
    for root, dirs, files in os.walk(context.work):
        for d in dirs:
            os.chmod(os.path.join(root, d), os.stat(os.path.join(root, d)).st_mode | 0o111)
    return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


def all_of(*setups):
    def setup(context):
        for s in setups:
            skip = s(context)
            if skip:
                return skip
    return setup


def mode_of(name, mode):
    def check(context, result):
        if context.platform != "linux":
            return []  # permission bits are a Unix notion
        got = stat.S_IMODE(os.stat(context.path(name)).st_mode)
        return [] if got == mode else [f"{name} has mode {oct(got)}, expected {oct(mode)}"]
    return check


def still_symlink(name):
    def check(context, result):
        return [] if os.path.islink(context.path(name)) else [f"{name} is no longer a link"]
    return check


def no_stray_files(*expected):
    def check(context, result):
        stray = sorted(set(os.listdir(context.work)) - set(expected) - {"bin"})
        return [f"stray files left: {stray}"] if stray else []
    return check


def checks(*fns):
    return lambda context, result: sum((f(context, result) or [] for f in fns), [])


# ---------------------------------------------------------------- the table

FRUIT = b"pear\nApple\napple\nPear\napple\n"
FRUIT_SORTED = crlf("apple", "apple", "Apple", "pear", "Pear")
HYOU = sjis("表") + b".txt"  # its second byte is "\"

CASES = [
    # Ordering, direction and duplicates.
    Case("stdin sorted ascending, duplicates kept", stdin=FRUIT, expect=Expect(stdout=FRUIT_SORTED)),
    Case("descending is the ascending result reversed", args=["/R"], stdin=FRUIT,
         expect=Expect(stdout=crlf("Pear", "pear", "Apple", "apple", "apple"))),
    Case("drop duplicates keeps case variants", args=["-d"], stdin=b"b\na\nA\nB\na\n",
         expect=Expect(stdout=crlf("A", "a", "b", "B"))),
    Case("descending without duplicates", args=["+r", "/D"], stdin=b"b\na\nA\nB\na\n",
         expect=Expect(stdout=crlf("B", "b", "a", "A"))),
    Case("parameters that are not switches are ignored", args=["foo", "/r"], stdin=b"a\nc\nb\n",
         expect=Expect(stdout=crlf("c", "b", "a"))),
    Case("trailing spaces make lines different", args=["/D"], stdin=b"a \na\na\n",
         expect=Expect(stdout=crlf("a", "a "))),
    Case("empty lines collapse with /D", args=["/D"], stdin=b"\n\nb\n\n",
         expect=Expect(stdout=crlf("", "b"))),
    # The order itself is the platform's collation; these rows pin down ICU's. (Wine's
    # collation also orders kana types as equal, so Windows has its own unit check
    # that sort keys agree with CompareStringA.)
    Case("accents order by the collation, not by bytes", stdin="f\né\nz\ne\n".encode(),
         expect=Expect(stdout=crlf("e", "é", "f", "z")), platforms=("linux",)),
    Case("kana types order apart under Japanese", env={"LC_ALL": "ja_JP.UTF-8"},
         args=["/D"], stdin="ア\nあ\nア\nあ\n".encode(),
         expect=Expect(stdout=crlf("あ", "ア")), platforms=("linux",)),
    Case("Shift-JIS lines under a Shift-JIS locale", env={"LC_ALL": "ja_JP.SJIS"},
         stdin=sjis("い\nア\nあ\nＢ\nａ\n"), platforms=("linux",),
         expect=Expect(stdout=crlf(sjis("ａ"), sjis("Ｂ"), sjis("あ"), sjis("ア"), sjis("い")))),
    Case("Shift-JIS lines keep their bytes", env={"LC_ALL": "ja_JP.SJIS"}, args=["/D"],
         stdin=sjis("表\nｱ\n表\n") + b"\x95\n",
         expect=lambda c: Expect(stdout=None),
         check=lambda c, r: [] if sorted(r.stdout.split(b"\r\n")[:-1]) == sorted(
             [sjis("表"), sjis("ｱ"), b"\x95"]) and r.stdout.endswith(b"\r\n")
             and r.stdout.count(sjis("表")) == 1 else [f"bytes changed: {r.stdout!r}"]),
    Case("bad bytes are sorted, not lost", stdin=b"\xff\xfe\nb\n\xc3\nA\n",
         expect=lambda c: Expect(stdout=None),
         check=lambda c, r: [] if sorted(r.stdout.split(b"\r\n")) == sorted(
             [b"\xff\xfe", b"b", b"\xc3", b"A", b""]) else [f"lines lost: {r.stdout!r}"]),

    # Standard input's line rules.
    Case("empty standard input gives one empty line", stdin=b"", expect=Expect(stdout=b"\r\n")),
    Case("stdin: a lone CR is dropped", stdin=b"a\rb\r\nc", expect=Expect(stdout=crlf("ab", "c"))),
    Case("stdin: LF LF gives an empty line", stdin=b"x\n\n", expect=Expect(stdout=crlf("", "x"))),
    Case("stdin: a final LF adds no line", stdin=b"x\n", expect=Expect(stdout=crlf("x"))),
    Case("stdin: Ctrl-Z at a line start ends the input", stdin=b"ab\n\x1acd",
         expect=Expect(stdout=crlf("ab"))),
    Case("stdin: Ctrl-Z first gives one empty line", stdin=b"\x1aab\ncd\n",
         expect=Expect(stdout=b"\r\n")),
    Case("stdin: Ctrl-Z inside a line drops its rest", stdin=b"zz\x1a cut\naa\n",
         expect=Expect(stdout=crlf("aa", "zz"))),
    Case("stdin: NUL is an ordinary byte", stdin=b"b\x00z\na\n",
         expect=Expect(stdout=crlf("a", b"b\x00z"))),
    Case("stdin: a long input read in many blocks",
         stdin=b"".join(b"%07d\n" % (i * 7919 % 300000) for i in range(300000)),
         expect=Expect(stdout=b"".join(b"%07d\r\n" % i for i in range(300000)))),

    # The input file's line rules.
    Case("file: CR, LF and CR LF all end lines", args=["/Iin.txt"], files={"in.txt": b"c\rb\r\na"},
         expect=Expect(stdout=crlf("a", "b", "c"))),
    Case("file: LF LF gives an empty line", args=["/Iin.txt"], files={"in.txt": b"x\n\n"},
         expect=Expect(stdout=crlf("", "x"))),
    Case("file: NUL ends the text", args=["/Iin.txt"], files={"in.txt": b"b\na\x00z\n"},
         expect=Expect(stdout=crlf("a", "b"))),
    Case("file: Ctrl-Z is data", args=["/Iin.txt"], files={"in.txt": b"b\x1ab\na\n"},
         expect=Expect(stdout=crlf("a", b"b\x1ab"))),
    Case("file: one line without a line end", args=["/iin.txt"], files={"in.txt": b"only"},
         expect=Expect(stdout=crlf("only"))),

    # Output files and in-place sorting.
    Case("output to a named file", args=["/Oout.txt"], stdin=FRUIT,
         expect=Expect(files={"out.txt": FRUIT_SORTED})),
    Case("an existing output file is emptied and filled", args=["/Iin.txt", "/Oout.txt"],
         files={"in.txt": b"b\na\n", "out.txt": b"old contents that are longer\n"},
         expect=Expect(files={"out.txt": crlf("a", "b"), "in.txt": b"b\na\n"})),
    Case("sorting a file onto itself", args=["/Ilist.txt", "/Olist.txt"],
         files={"list.txt": b"b\nc\na\n"}, setup=chmod("list.txt", 0o640),
         expect=Expect(files={"list.txt": crlf("a", "b", "c")}),
         check=checks(mode_of("list.txt", 0o640), no_stray_files("list.txt"))),
    Case("sorting onto itself through another spelling", args=["/Ilist.txt", "/O./list.txt"],
         files={"list.txt": b"b\na\n"}, platforms=("linux",),
         expect=Expect(files={"list.txt": crlf("a", "b")}), check=no_stray_files("list.txt")),
    Case("sorting onto itself through a link keeps the link", args=["/Ilink.txt", "/Olink.txt"],
         files={"real.txt": b"y\nx\n"}, setup=make_symlink("link.txt", "real.txt"),
         expect=Expect(files={"real.txt": crlf("x", "y")}),
         check=checks(still_symlink("link.txt"), no_stray_files("real.txt", "link.txt"))),
    Case("redirected standard input sorted onto its own file", args=["/Olist.txt"],
         stdin_path="list.txt", files={"list.txt": b"b\na\n"},
         expect=Expect(files={"list.txt": crlf("a", "b")})),
    Case("output into a subdirectory", args=["/Osub/out.txt"], stdin=b"b\na\n",
         files={"sub/keep": b""}, platforms=("linux",),
         expect=Expect(files={"sub/out.txt": crlf("a", "b")})),
    Case("directory part of the output name is not checked", args=["/Od:\\x,y\\out.txt"],
         stdin=b"a\n", platforms=("linux",),
         expect=Expect(files={"d:\\x,y\\out.txt": crlf("a")})),
    Case("Shift-JIS output name with a trail byte of backslash", args=[b"/O" + HYOU],
         env={"LC_ALL": "ja_JP.SJIS"}, stdin=b"b\na\n", platforms=("linux",),
         check=lambda c, r: [] if os.path.exists(os.path.join(c.work.encode(), HYOU))
         else ["the Shift-JIS named file was not written"]),

    # The program's own refusals, in the order they are checked.
    Case("output switch without a name", args=["/O"], stdin=b"a\n", expect=Expect(99, OUTPUT_REFUSED)),
    Case("output name ending in a separator", args=["/Od:\\out\\"], stdin=b"a\n",
         expect=Expect(99, OUTPUT_REFUSED)),
    Case("output name with a comma", args=["/Oa,b.txt"], stdin=b"a\n",
         expect=Expect(99, OUTPUT_REFUSED, files={"a,b.txt": None})),
    Case("bad output name beats a missing input", args=["/Inone.txt", "/Oa;b"],
         expect=Expect(99, OUTPUT_REFUSED)),
    Case("missing input file", args=["/Inone.txt", "/Oout.txt"],
         expect=Expect(99, INPUT_MISSING, files={"out.txt": None})),
    Case("a directory is no input file", args=["/Idir"], files={"dir/x": b"x"},
         expect=Expect(99, INPUT_MISSING)),
    Case("empty input file leaves the output untouched", args=["/Iempty.txt", "/Oout.txt"],
         files={"empty.txt": b"", "out.txt": b"keep\n"},
         expect=Expect(99, empty_input(b"empty.txt"), files={"out.txt": b"keep\n"})),
    Case("input file starting with NUL is empty", args=["-Inul.txt"],
         files={"nul.txt": b"\x00abc"}, expect=Expect(99, empty_input(b"nul.txt"))),
    Case("an input switch without a name finds no file", args=["/I", "-Inul.txt"],
         files={"nul.txt": b"a\n"}, expect=Expect(99, INPUT_MISSING)),
    Case("a wildcard matching nothing is missing", args=["/Inothing*.txt"],
         expect=Expect(99, INPUT_MISSING)),
    Case("a wildcard matching a file cannot be opened", args=["/Iw?rds*.txt"],
         files={"words.txt": b"x\n"},
         expect=failed("EFOpenError", lambda c: sjis('ファイル "') + os.path.join(
             os.path.realpath(c.work), "w?rds*.txt").encode() + b'". ' + (
             b"No such file or directory" if c.platform == "linux" else b"") + sjis(" は開けません")),
         platforms=("linux",)),

    Case("a wildcard matching a file cannot be opened (Windows)", args=["/Iw?rds*.txt"],
         files={"words.txt": b"x\n"}, platforms=("windows",),
         expect=failed("EFOpenError", re.compile(re.escape(sjis('ファイル "')) + rb'[A-Z]:\\.*\\w\?rds\*\.txt"\. .+'
                                                 + re.escape(sjis(" は開けません"))))),

    # Platform failures: the error report on standard error, exit code 1.
    Case("output into a missing directory (Windows)", args=["/Onodir\\out.txt"], stdin=b"a\n",
         platforms=("windows",), expect=failed("EInOutError", BAD_PATH)),
    Case("writing to a full disk", stdin=b"a\n", stdout_path="/dev/full", platforms=("linux",),
         expect=failed("EInOutError", DISK_FULL, stdout=None)),
    Case("output into a missing directory", args=["/Onodir/out.txt"], stdin=b"a\n",
         platforms=("linux",), expect=failed("EInOutError", BAD_PATH)),
    Case("output into a read-only directory", args=["/Oro/out.txt"], stdin=b"a\n",
         files={"ro/keep": b""}, setup=chmod("ro", 0o555), run_as=as_unprivileged,
         platforms=("linux",), expect=failed("EInOutError", ACCESS_DENIED, files={"ro/out.txt": None})),
    Case("input file without read permission", args=["/Isecret.txt"],
         files={"secret.txt": b"x\n"}, setup=chmod("secret.txt", 0o000), run_as=as_unprivileged,
         platforms=("linux",),
         expect=failed("EFOpenError", lambda c: sjis('ファイル "') + os.path.join(
             os.path.realpath(c.work), "secret.txt").encode() + b'". Permission denied' + sjis(" は開けません"))),
    Case("a read-only file is not sorted onto itself", args=["/Ilist.txt", "/Olist.txt"],
         files={"list.txt": b"b\na\n"}, setup=chmod("list.txt", 0o444), run_as=as_unprivileged,
         platforms=("linux",),
         expect=failed("EInOutError", ACCESS_DENIED, files={"list.txt": b"b\na\n"}),
         check=no_stray_files("list.txt")),
    Case("writing into a closed pipe", stdin=b"line\n" * 1000000, platforms=("linux",),
         run_as=lambda c: ["bash", "-c", '"$@" | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}', "bash"],
         expect=failed("EInOutError", sjis("I/O エラー (232)"), stdout=None)),
    Case("standard input that is a directory", stdin_path="dir", files={"dir/x": b""},
         platforms=("linux",), expect=failed("EInOutError", ACCESS_DENIED)),

    # The help front.
    *[help_case(f"brief help for {form}", [form], False) for form in ["/?", "-?", "+?", "?", "/help", "HELP"]],
    *[help_case(f"detailed help for {form}", [form], True) for form in ["/??", "-??x", "??"]],
    Case("help reads no input and writes no file", args=["/Iin.txt", "/Oout.txt", "/?"],
         files={"in.txt": b""},  # read, it would be refused as empty
         expect=lambda c: Expect(stdout=help_screen(own_base(c).encode(), False),
                                 files={"out.txt": None})),
    *[help_case(f"help is the same bytes under {locale}", ["/??"], True, env={"LC_ALL": locale})
      for locale in ["C", "ja_JP.UTF-8", "ja_JP.SJIS"]],
    Case("a renamed copy says so", args=["/?"], executable_name="sorter",
         expect=Expect(stdout=help_screen(b"sorter", False, b"sorter")), platforms=("linux",)),
    Case("a renamed copy says so on the detailed screen", args=["??"],
         executable_name="sorter.exe",
         expect=Expect(stdout=help_screen(b"sorter", True, b"sorter.exe"))),
    Case("the original name in capitals is no renaming", args=["/?"], executable_name="QUORLE.EXE",
         expect=Expect(stdout=help_screen(b"QUORLE", False))),
    Case("help written to a full disk", args=["/?"], stdout_path="/dev/full", platforms=("linux",),
         expect=failed("EInOutError", DISK_FULL, stdout=None)),
]
