"""The end-to-end table: one row per behaviour a user can see.

Messages are built here from their Japanese text and encoded as code page 932,
never copied from the program's output. Where a result differs between Linux and
Windows by design (error numbers, path separators, the system's error text), the
row says so through `context.platform`.
"""
import dataclasses
import os
import re
import shlex
import shutil
import signal
import stat
import subprocess
import sys
from typing import Callable, Dict, List, Optional


@dataclasses.dataclass
class Context:
    work: str
    platform: str
    executable: str
    version: str = ""  # the program's version text
    manual: str = ""  # the file name of its manual
    codepage: Optional[int] = None  # of a Windows run
    slow_files: str = ""  # a library that, preloaded, makes every write to a file slow
    slow_files_no_unnamed: str = ""  # the same, also refusing to make unnamed files
    rerun: Optional[Callable] = None  # runs the case once more, giving its result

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
    teardown: Optional[Callable] = None  # runs after the checks, even when setup skipped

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


def report(kind, message, own=sjis):
    """The error report as a pattern: only the code address is left open. `own`
    gives the bytes of the report's own texts; `message` is bytes, or with `own`
    other than sjis a text of the program's own."""
    def expect(context):
        if context.platform == "windows" and context.codepage != 932:
            # The report goes through the OEM code page; Japanese text has no faithful
            # form on a Western system, so only the kind of the error is checked there.
            return re.compile(re.escape(kind.encode()) + b" .+\r\n.+\r\n", re.DOTALL)
        module = os.path.basename(context.executable).encode()
        text = message(context) if callable(message) else message
        head = (re.escape(kind.encode() + own(" がモジュール ") + module + own(" の "))
                + b"[0-9A-F]{8}" + re.escape(own(" で発生しました。") + b"\r\n"))
        if isinstance(text, str):
            text = own(text)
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

def help_screen(context, program_base, detailed, notice_name=None, own=sjis):
    """The usage and version screen, line by line as the help front writes it.
    `own` gives the bytes of its own texts; the names are the user's bytes."""
    usage = program_base + own(" [/?[?]]|[/Iファイル名] [/O[ファイル名]] [/R] [/D]")
    lines = [b"", own("入力データを行単位でソートし、重複行を削除して出力する。"), b"", usage]
    if not detailed:
        lines += [b"", own(" [/??]          より詳細な使い方を表示する。")]
    else:
        lines += [b"",
                  own(" [/?]           簡単な使い方と、バージョン、作者情報を表示する。"),
                  own("                [-?] [+?]でも同じ処理を行い、他のパラメータは無視する。"),
                  own('                さらに詳しい説明は、"' + context.manual + '"参照のこと。'),
                  b""]
    lines.append(own(" [/Iファイル名] 入力ファイルを指定する。デフォルトは標準入力。"))
    if detailed:
        lines.append(b"")
    lines.append(own(" [/Oファイル名] 出力ファイルを指定する。デフォルトは標準出力。"))
    if detailed:
        lines += [own("                ファイル名が未指定の場合は、"),
                  own('                実行ファイルの拡張子を".txt"にしたファイルとなる。'),
                  own("                ※確認せずに上書きするので注意！"),
                  b""]
    lines.append(own(" [/R]           ソート順を降順にする。デフォルトは昇順。"))
    if detailed:
        lines.append(b"")
    lines.append(own(" [/D]           重複行の削除を行う。デフォルトは削除しない。"))
    if detailed:
        lines += [b"", usage]
    lines += [b"", b'"quorle.exe" for command-prompt of WindowsXP  version ' + context.version.encode()]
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
                expect=lambda c: Expect(stdout=help_screen(c, own_base(c).encode(), detailed)), **kw)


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


def owned_by_runner(name):
    """The file still belongs to whoever runs the table, not to the program's user."""
    def check(context, result):
        owner = os.stat(context.path(name)).st_uid
        return [] if owner == os.geteuid() else [f"{name} now belongs to user {owner}"]
    return check


def access_list(*entries):
    """The bytes of a POSIX access list attribute: (tag, permissions, id) entries."""
    import struct
    return struct.pack("<I", 2) + b"".join(struct.pack("<HHI", *entry) for entry in entries)


# Mode 0640, and nobody (65534) may read: owner, named user, group, mask, others.
ACL_NOBODY_READS = access_list((0x01, 6, 0xFFFFFFFF), (0x02, 4, 65534), (0x04, 4, 0xFFFFFFFF),
                               (0x10, 4, 0xFFFFFFFF), (0x20, 0, 0xFFFFFFFF))


def with_attributes(name, attributes):
    """Gives the file (or directory) these extended attributes; records all it has."""
    def setup(context):
        if context.platform != "linux":
            return "extended attributes are a Linux case"
        path = context.path(name)
        try:
            for key, value in attributes.items():
                os.setxattr(path, key, value)
        except OSError as error:
            return f"the file system here keeps no such attributes: {error}"
    return setup


def attributes_of(path):
    return {key: os.getxattr(path, key) for key in sorted(os.listxattr(path))}


def keeps_attributes(name, attributes):
    def check(context, result):
        got = attributes_of(context.path(name))
        return [] if got == attributes else [f"{name} has the attributes {got}, expected {attributes}"]
    return check


def deep_directory(length, context):
    """The name of a directory of the case in which list.txt has a Windows full path
    (a drive, then the Linux path) of `length` characters."""
    return "d" * (length - len("X:") - len(context.work) - len("/") - len("/list.txt"))


def deep_list(length):
    def setup(context):
        os.makedirs(context.path(deep_directory(length, context)))
        with open(context.path(os.path.join(deep_directory(length, context), "list.txt")), "wb") as f:
            f.write(NUMBERS)
    return setup


def deep_list_arguments(length):
    """The program gets /I and /O of the deep list, whose name depends on the case's
    directory, through a shell that adds them after the program's own words."""
    def prefix(context):
        name = deep_directory(length, context) + "\\list.txt"
        return ["sh", "-c", f'exec "$@" {shlex.quote("/I" + name)} {shlex.quote("/O" + name)}', "sh"]
    return prefix


def deep_list_sorted(length):
    """The deep list is the result, with nothing beside it or its directory."""
    def check(context, result):
        directory = deep_directory(length, context)
        left = sorted(set(os.listdir(context.work)) - {"bin"})
        return ([f"the case's directory holds {left}"] if left != [directory] else
                whole_result(directory, ["list.txt"])(context, result))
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


# ---------------------------------------------------------------- faults

OUT_OF_MEMORY = sjis("メモリが不足しています")
BROKEN_PIPE = sjis("I/O エラー (232)")


def limited(option, amount):
    """Runs the program under a shell resource limit: -v in KiB, -f in file blocks."""
    return lambda context: ["sh", "-c", f'ulimit -{option} {amount}; exec "$@"', "sh"]


# About twice what the program needs to start, ICU's data being most of it.
MEMORY_LIMIT = limited("v", 100000)
# At most 100 KiB in any one file (dash counts 512-byte blocks, bash 1 KiB ones).
FILE_SIZE_LIMIT = limited("f", 100)


def unsanitized(context):
    if os.environ.get("QUORLE_E2E_SANITIZED"):
        return "AddressSanitizer reserves terabytes of address space: no memory limit leaves it room"


def write_file(name, make):
    """Writes a file too large to keep in the table; `make` gives its bytes."""
    def setup(context):
        with open(context.path(name), "wb") as f:
            f.write(make())
    return setup


def sparse_file(name, size):
    def setup(context):
        with open(context.path(name), "wb") as f:
            f.truncate(size)
    return setup


def holds(name, make):
    """The file holds exactly these bytes; for data too large to show."""
    def check(context, result):
        with open(context.path(name), "rb") as f:
            got = f.read()
        want = make()
        return [] if got == want else [
            f"{name}: {len(got)} bytes, expected {len(want)}, first difference at "
            f"{next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))}"]
    return check


def same_lines(lines):
    """The output is a permutation of `lines`, each ended by CR LF."""
    def check(context, result):
        if not result.stdout.endswith(b"\r\n"):
            return [f"output does not end with CR LF: {show_tail(result.stdout)}"]
        got = result.stdout[:-2].split(b"\r\n")
        return [] if sorted(got) == sorted(lines) else [
            f"{len(got)} lines written, expected a permutation of {len(lines)}"]
    return check


def show_tail(data):
    return repr(data[-40:])


def binary_lines(seed, count):
    """Lines of bytes with many NULs and 0xFF, never a CR, LF or Ctrl-Z."""
    import random
    rng = random.Random(seed)
    alphabet = [0, 0xFF, 0xFE, 0x80, 0x81, 0x9F, 0xE0, 0xFC, 0x5C, 0x41, 0x61, 0x20]
    alphabet += [b for b in range(256) if b not in (0x0A, 0x0D, 0x1A)]
    return [bytes(rng.choice(alphabet) for _ in range(rng.randrange(0, 30))) for _ in range(count)]


BINARY = binary_lines(6, 3000)
INVALID_UTF8 = [b"\xc3", b"\xe2\x82", b"\xed\xa0\x80", b"\xed\xbf\xbf", b"\xc0\xaf", b"\xe0\x80\xaf",
                b"\xf4\x90\x80\x80", b"\xf8\x88\x80\x80\x80", b"\x80", b"\xbf\x80", b"\xfe", b"\xff",
                b"a\xc3b", b"\xc3\xa9", b"e", b"z", b"\xc3", b"", b"\xef\xbf\xbd"]


def small_disk(files, free):
    """A file system of its own (a tmpfs) in `disk`, holding `files` and then filled
    up to `free` bytes. Mounting needs root and the right to mount."""
    def setup(context):
        if context.platform != "linux":
            return "file systems are mounted only in the Linux cases"
        if os.geteuid() != 0:
            return "mounting a small file system needs root"
        disk = context.path("disk")
        os.makedirs(disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0755", "tmpfs", disk],
                                 capture_output=True)
        if mounted.returncode != 0:
            return "cannot mount a small file system here: " + mounted.stderr.decode(errors="replace").strip()
        for name, data in files.items():
            with open(os.path.join(disk, name), "wb") as f:
                f.write(data)
        filler = os.open(os.path.join(disk, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(filler, b"\0" * 65536) > 0:
                pass
        except OSError:
            pass
        os.ftruncate(filler, max(0, os.fstat(filler).st_size - free))
        os.close(filler)
    return setup


def unmount_disk(context):
    disk = context.path("disk")
    if os.path.ismount(disk):
        subprocess.run(["umount", disk], check=True)


def disk_holds_only(*names):
    def check(context, result):
        left = sorted(os.listdir(context.path("disk")))
        return [] if left == sorted(names) else [f"disk holds {left}, expected {sorted(names)}"]
    return check


def same_address_in_a_second_run(context, result):
    """The report names a place in the program, not where it happened to be loaded."""
    again = context.rerun()
    first, second = (re.search(rb" ([0-9A-F]{8}) ", r.stderr) for r in (result, again))
    if not first or not second:
        return [f"no address in {result.stderr!r} or {again.stderr!r}"]
    if first.group(1) != second.group(1):
        return [f"the address was {first.group(1).decode()}, then {second.group(1).decode()}"]
    return []


def reader_goes_away(reader, ignored=False):
    """Runs the program as the case's own process, its standard output read by the
    shell command `reader`, which stops reading early. With `ignored`, the program
    is started with SIGPIPE ignored, as a shell's `trap '' PIPE` leaves it."""
    trap = "trap '' PIPE; " if ignored else ""
    return lambda context: ["bash", "-c", trap + f'exec "$@" > >({reader})', "bash"]


# Standard output a pipe whose reading end is closed before the program starts; the
# signal's default action is restored, which Python's own start had set aside.
INTO_A_CLOSED_PIPE = ("import os, signal, sys\n"
                      "signal.signal(signal.SIGPIPE, signal.SIG_DFL)\n"
                      "read, write = os.pipe()\n"
                      "os.close(read)\n"
                      "os.dup2(write, 1)\n"
                      "os.execv(sys.argv[1], sys.argv[1:])\n")


def make_fifo(name):
    def setup(context):
        os.mkfifo(context.path(name))
    return setup


def typed_at_a_terminal(keys):
    """Runs the program with a terminal as standard input, on which `keys` are typed."""
    script = ("import os, pty, sys\n"
              "master, slave = pty.openpty()\n"
              "pid = os.fork()\n"
              "if pid == 0:\n"
              "    os.dup2(slave, 0)\n"
              "    os.execv(sys.argv[2], sys.argv[2:])\n"
              "os.close(slave)\n"
              "os.write(master, sys.argv[1].encode('latin-1'))\n"
              "_, status = os.waitpid(pid, 0)\n"
              "sys.exit(os.waitstatus_to_exitcode(status))\n")
    return lambda context: ["python3", "-c", script, keys.decode("latin-1")]


# Peak memory, measured as the program ends: its largest resident size, in KiB.
PEAK_MEMORY = ("import os, sys\n"
               "pid = os.fork()\n"
               "if pid == 0:\n"
               "    os.execv(sys.argv[2], sys.argv[2:])\n"
               "_, status, usage = os.wait4(pid, 0)\n"
               "open(sys.argv[1], 'w').write(str(usage.ru_maxrss))\n"
               "sys.exit(os.waitstatus_to_exitcode(status))\n")
# What a run holds whatever its input: the program with ICU's data, and the measuring
# process it starts as (its memory counts until the program replaces it).
START_MEMORY = 16 << 20
MEMORY_INPUT = 24 << 20


def memory_within(factor):
    """The peak stays within `factor` times the input, as the manual says."""
    def check(context, result):
        with open(context.path("peak-kib")) as f:
            peak = int(f.read()) << 10
        limit = int(factor * MEMORY_INPUT) + START_MEMORY
        return [] if peak <= limit else [
            f"peak {peak >> 20} MiB for {MEMORY_INPUT >> 20} MiB of input, more than "
            f"{factor} times it and {START_MEMORY >> 20} MiB to start"]
    return check


def memory_case(name, factor, words_per_line, length):
    """Sorting MEMORY_INPUT bytes of lines of random words under PEAK_MEMORY."""
    def make():
        import random
        rng = random.Random(words_per_line)
        vocabulary = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randrange(*length)))
                      for _ in range(20000)]
        out, size = [], 0
        while size < MEMORY_INPUT:
            line = " ".join(rng.choices(vocabulary, k=words_per_line)) + "\n"
            out.append(line)
            size += len(line)
        return "".join(out).encode()[:MEMORY_INPUT]
    return Case(name, args=["/Iin.txt", "/Oout.txt"], platforms=("linux",),
                setup=all_of(unsanitized, write_file("in.txt", make)),
                run_as=lambda c: ["python3", "-c", PEAK_MEMORY, c.path("peak-kib")],
                check=memory_within(factor))


def icu_data_hidden(context):
    """Finds the ICU data library the program opens itself (ICU's code linked in) and
    whether a mount namespace can hide it; gives a reason to skip otherwise."""
    with open(context.executable, "rb") as f:
        named = re.search(rb"libicudata\.so\.[0-9]+", f.read())
    if named is None:
        return "ICU is linked as shared libraries: the system's loader reports a missing one"
    cache = subprocess.run(["ldconfig", "-p"], capture_output=True, text=True).stdout
    found = re.search(r"^\s*" + re.escape(named.group().decode()) + r" .*=> (\S+)$", cache, re.M)
    if found is None:
        return f"no {named.group().decode()} in the loader's cache"
    if os.geteuid() != 0 or subprocess.run(["unshare", "-m", "true"]).returncode != 0:
        return "no mount namespace to hide the data library in"
    with open(context.path("icu-data"), "w") as f:
        f.write(os.path.realpath(found.group(1)))


def icu_data_replaced_by(name):
    """Runs the program with ICU's data library replaced by `name`: a path, or a file
    of the case."""
    def run_as(context):
        with open(context.path("icu-data")) as f:
            library = f.read()
        stand_in = name if os.path.isabs(name) else context.path(name)
        return ["unshare", "-m", "sh", "-c", 'mount --bind "$0" "$1" && shift && exec "$@"',
                stand_in, library]
    return run_as


def locale_of_the_run(name, source, charmap):
    """Setup: compiles a locale the system lacks into the case's directory, where
    with_the_runs_locales lets the C library find it."""
    def setup(context):
        os.makedirs(context.path("locale"), exist_ok=True)
        made = subprocess.run(["localedef", "--no-warnings=ascii", "-c", "-i", source, "-f",
                               charmap, context.path("locale/" + name)], capture_output=True)
        if not os.path.isfile(context.path(f"locale/{name}/LC_CTYPE")):
            raise AssertionError(f"localedef could not make {name}: {made.stderr!r}")
    return setup


def held_open_for_writing(name, appended):
    """A case's setup and teardown: another program opens the file for writing,
    appends to it and keeps it open while the case runs."""
    holder = {}

    def setup(context):
        holder["writer"] = subprocess.Popen(
            ["sh", "-c", 'exec 3>>"$0" && printf %s "$1" >&3 && echo open && read _', context.path(name),
             appended], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        if holder["writer"].stdout.readline() != b"open\n":
            raise AssertionError(f"the writer could not open {name}")

    def teardown(context):
        writer = holder.pop("writer", None)
        if writer is not None:
            writer.stdin.close()
            writer.wait(timeout=30)
    return {"setup": setup, "teardown": teardown}


def with_the_runs_locales(context):
    return ["env", "LOCPATH=" + context.path("locale")]


# ---------------------------------------------------------------- code sets ICU decodes

# Under each of these locales lines are read in a code set that ICU's converters
# decode. Its text must sort as the same text does in UTF-8 under the UTF-8 locale
# of the same language (the collation comes from the locale's name); the byte
# sequences that are no character of the code set have no UTF-8 form, so of those
# only their bytes and their place are checked. No two lines of a set are
# order-equal (no pair differs in case alone), so that every line's place is
# settled whatever the input order.
LEGACY_CODE_SETS = [
    # Every byte is a character in ISO-8859-1, ISO-8859-15 and KOI8-R; 0x85 is a C1
    # control.
    ("de_DE.ISO-8859-1", "latin-1",
     ["Äpfel", "äpfeln", "Apfelsaft", "Öl", "ölig", "Ofen", "Straße", "Strassen", "Übel", "über",
      "§1", "©", "½", "×", "÷", "¿qué?", "«ja»", "°C", "123", "9", "0,5", "\x85x", "ÿ"], []),
    ("fr_FR.ISO-8859-15", "iso8859_15",
     ["€12", "Œuvre", "œufs", "oeuf", "Šárka", "žal", "Ÿvon", "été", "Étés", "côte", "coté",
      "côté", "cote", "ça", "Çà", "«oui»", "°", "10", "2"], []),
    # 0x81, 0x8D, 0x8F, 0x90 and 0x9D are no characters.
    ("en_US.CP1252", "cp1252",
     ["€5", "‘quote’", "“dq”", "a–b", "a—b", "a-b", "…", "™", "Žena", "ž", "naïve", "naive",
      "résumé", "resume", "ƒ", "Œuvre", "œuf", "42", "7", "Ÿ", "ÿa", "†", "‰"],
     [b"\x81", b"a\x81b", b"b\x8d", b"c\x8f\x90", b"d\x9d"]),
    ("ru_RU.KOI8-R", "koi8_r",
     ["Ёлка", "ёлки", "Еда", "ель", "Жук", "жуки", "ящик", "Я", "Яблоко", "а", "─", "│", "▀", "≤",
      "÷", "©", "°", "zebra", "10"], []),
    # 丂 is of JIS X 0212 (three bytes, 8F B0 A1), ｱ a half-width kana (8E B1). Broken:
    # a lead byte at the end of a line or before ASCII, a lone single shift, a
    # three-byte character cut short, a pair of an unassigned row, and 0xFF.
    ("ja_JP.EUC-JP", "euc_jp",
     ["あ", "ア", "ｱ", "漢字", "亜", "Ａ", "ｂ", "ー", "丂", "カナ", "かな", "1", "２", "α", "Ω",
      "※", "〒"],
     [b"a\xa4", b"\xa4A", b"b\x8e", b"c\x8f\xa1", b"d\xa9\xa1", b"e\xff"]),
    # ä and 😀 take four bytes. Broken: a lead byte alone, before a space, or starting
    # a four-byte character cut short; 0x80 and 0xFF.
    ("zh_CN.GB18030", "gb18030",
     ["中文", "汉字", "€", "ä", "😀", "Ａ", "a", "B", "漢字", "你好", "好", "1", "ā", "ǎ"],
     [b"a\x81", b"\x81 b", b"c\x81\x30", b"d\x81\x30\x81", b"e\xff", b"f\x80"]),
    # Broken: a lead byte alone or before a space, 0x80 and 0xFF, and a pair of the
    # area left to the user.
    ("zh_TW.BIG5", "big5",
     ["中文", "台灣", "臺", "Ａ", "ㄅ", "ㄆ", "a", "B", "1", "你好", "好", "（", "。"],
     [b"a\xa4", b"\xa4 b", b"c\x80", b"d\xff", b"e\xc8\x40"]),
]


def utf8_locale(locale):
    return locale.split(".")[0] + ".UTF-8"


def output_lines(locale, result):
    """The lines of a run's output, or a problem."""
    if result.returncode != 0 or result.stderr or not result.stdout.endswith(b"\r\n"):
        return None, (f"under {locale}: exit code {result.returncode}, stderr "
                      f"{show(result.stderr)}, output ending {show_tail(result.stdout)}")
    return result.stdout[:-2].split(b"\r\n"), None


def sorted_by_the_program(context, locale, data):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    env["LC_ALL"] = locale
    return output_lines(locale, subprocess.run([context.executable], input=data,
                                               capture_output=True, env=env, timeout=60))


def first_difference(what, got, want):
    """Names the first line where two sequences of lines part."""
    for k, (a, b) in enumerate(zip(got, want)):
        if a != b:
            return [f"{what}: line {k + 1} is {a!r}, expected {b!r}"]
    if len(got) != len(want):
        return [f"{what}: {len(got)} lines, expected {len(want)}"]
    return []


def legacy_code_set_row(locale, codec, text, broken):
    """The text in the code set, in a fixed shuffled order, against its UTF-8 form;
    then with the broken lines among it, in two orders (LF, then CR LF line ends)."""
    import random
    text = list(text)
    random.Random(locale).shuffle(text)
    encoded = [line.encode(codec) for line in text]
    every = encoded + list(broken)
    orders = [every[:], every[::-1]]
    random.Random(locale + "/broken").shuffle(orders[0])

    def check(context, result):
        alone, problem = sorted_by_the_program(context, locale, b"".join(l + b"\n" for l in encoded))
        utf8, problem_utf8 = sorted_by_the_program(
            context, utf8_locale(locale), "".join(l + "\n" for l in text).encode())
        mixed, problem_mixed = output_lines(locale, result)
        mixed_again, problem_again = sorted_by_the_program(
            context, locale, b"".join(l + b"\r\n" for l in orders[1]))
        problems = [p for p in (problem, problem_utf8, problem_mixed, problem_again) if p]
        if problems:
            return problems
        problems = first_difference(f"{locale} against {utf8_locale(locale)}",
                                    [l.decode(codec) for l in alone], [l.decode() for l in utf8])
        for number, lines in enumerate([mixed, mixed_again], 1):
            miscounted = [l for l in every + lines if lines.count(l) != every.count(l)]
            if miscounted:
                problems.append(f"input #{number}: {miscounted[0]!r} written "
                                f"{lines.count(miscounted[0])} times, given {every.count(miscounted[0])}")
            problems += first_difference(f"input #{number}, its text alone",
                                         [l for l in lines if l not in broken], alone)
        return problems + first_difference("input #2 against input #1", mixed_again, mixed)

    return Case(f"{locale}: lines in its code set sort as their text does in UTF-8",
                env={"LC_ALL": locale}, stdin=b"".join(l + b"\n" for l in orders[0]),
                platforms=("linux",), expect=lambda c: Expect(stdout=None), check=check)


# ---------------------------------------------------------------- the table

FRUIT = b"pear\nApple\napple\nPear\napple\n"
# 2.4 MB of numbered lines: more than the output buffer holds, several input blocks.
NUMBERS = b"".join(b"%07d\n" % (i * 7919 % 300000) for i in range(300000))
NUMBERS_SORTED = b"".join(b"%07d\r\n" % i for i in range(300000))
FRUIT_SORTED = crlf("apple", "apple", "Apple", "pear", "Pear")
HYOU = sjis("表") + b".txt"  # its second byte is "\"
LONG_LINE = 64 << 20  # bytes in one line of the long-line cases
# Five megabytes of lines, a line-initial Ctrl-Z, then as many again.
CTRL_Z_IN_THE_MIDDLE = (b"".join(b"%07d\n" % (i * 7919 % 700000) for i in range(350000))
                        + b"\x1a ignored\n" + b"".join(b"%07d\n" % i for i in range(350000)))
BEFORE_THE_CTRL_Z = b"".join(b"%07d\r\n" % n for n in sorted(i * 7919 % 700000 for i in range(350000)))
DISK_LIST = b"".join(b"%06d\n" % (i * 7919 % 15000) for i in range(15000))  # 105 KB


# Five megabytes of short words in mixed case, most of them equal to others but for
# case: where they end depends on every parallel step of a run.
def mixed_case_words():
    import random
    rng = random.Random(19)
    vocabulary = ["".join(rng.choice("abcde") for _ in range(rng.randrange(1, 7))) for _ in range(3000)]
    out = []
    for _ in range(700000):
        word = rng.choice(vocabulary)
        out.append("".join(c.upper() if rng.random() < 0.5 else c for c in word) + "\n")
    return "".join(out).encode()


def same_on_any_cores(switches):
    """The run on every core, then on one and on two (taskset): the same bytes."""
    def check(context, result):
        problems = []
        for cores in ("0", "0,1"):
            again = subprocess.run(["taskset", "-c", cores, context.executable, "/Iin.txt"] + switches,
                                   cwd=context.work, capture_output=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
            if again.returncode != 0 or again.stdout != result.stdout:
                problems.append(f"on cores {cores}: exit {again.returncode}, "
                                f"{'the same' if again.stdout == result.stdout else 'other'} bytes")
        return problems
    return Case(f"the cores a run may use leave its result as it is ({' '.join(switches) or 'no switch'})",
                args=["/Iin.txt"] + switches, platforms=("linux",),
                setup=write_file("in.txt", mixed_case_words), expect=lambda c: Expect(stdout=None),
                check=check)


def in_place_on_small_disk(name, free, expect):
    """Sorting disk/list.txt onto itself in a read-only directory of a small disk."""
    return Case(name, args=["/Idisk/list.txt", "/Odisk/list.txt"], platforms=("linux",),
                setup=all_of(small_disk({"list.txt": DISK_LIST}, free=free),
                             chmod("disk/list.txt", 0o666), chmod("disk", 0o555)),
                run_as=as_unprivileged, teardown=unmount_disk, expect=expect,
                check=disk_holds_only("list.txt", "filler"))

# ---------------------------------------------------------------- terminals

ON_TERMINAL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "on_terminal.py")


def on_terminal(*streams):
    """Runs the program with the named streams ("stdout", "stderr") on terminals."""
    return lambda context: [sys.executable, ON_TERMINAL] + ["--" + s for s in streams] + ["--"]


# Locales, and the code set their terminals show as Python names it.
TERMINAL_LOCALES = (("ja_JP.UTF-8", "utf-8"), ("en_US.UTF-8", "utf-8"),
                    ("de_DE.ISO-8859-1", "iso-8859-1"), ("ja_JP.SJIS", "cp932"))
RENAMED = "並べ替え"  # a copy of the program under a name in UTF-8


def terminal_rows():
    """On a terminal the program's own texts come in the locale's code set, what it
    cannot hold as "?", and the names the user gave beside them as they are; each
    stream is decided apart, and into a pipe the texts stay Shift-JIS."""
    rows = []
    for locale, codec in TERMINAL_LOCALES:
        def own(text, codec=codec):
            return text.encode(codec, "replace")
        env = {"LC_ALL": locale}
        rows += [
            Case(f"the help screen on a terminal under {locale}", args=["/??"], env=env,
                 platforms=("linux",), run_as=on_terminal("stdout"),
                 expect=lambda c, own=own: Expect(
                     stdout=help_screen(c, own_base(c).encode(), True, own=own))),
            Case(f"a refusal on a terminal under {locale}", args=["/Imissing.txt"], env=env,
                 platforms=("linux",), run_as=on_terminal("stdout"),
                 expect=Expect(99, crlf(own("指定した入力ファイルが見つかりません。")))),
            Case(f"the error report on a terminal under {locale}", args=["/Onodir/out.txt"],
                 stdin=b"a\n", env=env, platforms=("linux",),
                 run_as=on_terminal("stdout", "stderr"),
                 expect=lambda c, own=own: Expect(1, stderr=report(
                     "EInOutError", "ファイル名の指定が間違っています", own)(c))),
        ]
    utf8 = {"LC_ALL": "ja_JP.UTF-8"}

    def in_utf8(text):
        return text.encode("utf-8")
    name = RENAMED.encode()
    rows += [
        Case("a renamed copy's name on a terminal is the user's", args=["/?"], env=utf8,
             executable_name=RENAMED, platforms=("linux",), run_as=on_terminal("stdout"),
             expect=lambda c: Expect(stdout=help_screen(c, name, False, name, own=in_utf8))),
        Case("an empty input file's name on a terminal is the user's", args=["/I空.txt"],
             files={"空.txt": b""}, env=utf8, platforms=("linux",), run_as=on_terminal("stdout"),
             expect=Expect(99, crlf(" 空.txt".encode() + in_utf8(" は空ファイルです。")))),
        Case("a renamed copy's name in a report on a terminal is the user's",
             args=["/Onodir/out.txt"], stdin=b"a\n", env=utf8, executable_name=RENAMED,
             platforms=("linux",), run_as=on_terminal("stderr"),
             expect=lambda c: Expect(1, stderr=report("EInOutError", "ファイル名の指定が間違っています",
                                                      in_utf8)(c))),
        Case("memory runs out with standard error a terminal", stdin=b"\n" * 4000000, env=utf8,
             setup=unsanitized, platforms=("linux",),
             run_as=lambda c: on_terminal("stderr")(c) + MEMORY_LIMIT(c),
             expect=lambda c: Expect(1, stderr=report("EOutOfMemory", "メモリが不足しています",
                                                      in_utf8)(c))),
        Case("a report into a pipe is Shift-JIS while standard output is a terminal",
             args=["/Onodir/out.txt"], stdin=b"a\n", env=utf8, platforms=("linux",),
             run_as=on_terminal("stdout"), expect=failed("EInOutError", BAD_PATH)),
        Case("help into a pipe is Shift-JIS while standard error is a terminal", args=["/?"],
             env=utf8, platforms=("linux",), run_as=on_terminal("stderr"),
             expect=lambda c: Expect(stdout=help_screen(c, own_base(c).encode(), False))),
    ]
    return rows


# ---------------------------------------------------------------- interruptions

INTERRUPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "interrupt.py")
CONCURRENT_SORTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "concurrent_sorts.py")


WINE_NOISE = re.compile(rb"(?:(?:wine|[0-9a-f]{4}:(?:err|fixme))[^\n]*\n)*")


def interrupted(signal_name, seed, writing=False, named=False, reading=None, copies=1,
                within=0.12, codes=None, in_place=""):
    """Runs the program under interrupt.py: `signal_name` at a moment drawn with
    `seed` from [0, within) seconds, from the start, from when it is seen holding
    the file `reading` open, (`writing`) from when it is seen writing its
    replacement, or (`in_place`, a directory of the case) writing over a file of
    that directory; on Linux then on a slow file system, one without unnamed files
    when `named`. `codes`: see interrupt.py."""
    def prefix(context):
        command = [sys.executable, INTERRUPT, "--seed", str(seed), "--copies", str(copies),
                   "--within", str(within)]
        if codes:
            command += ["--codes", codes(context) if callable(codes) else codes]
        if signal_name:
            command += ["--signal", signal_name]
        if reading:
            command += ["--reading", reading]
        if in_place:
            command += ["--writing", context.path(in_place), "--in-place"]
        elif writing:
            command += ["--writing", context.work] + (["--named"] if named else [])
        if in_place or writing:
            if context.platform == "linux":
                command += ["--preload", context.slow_files_no_unnamed if named else context.slow_files]
        return command + ["--"]
    return prefix


def only_the_input(name, before, after):
    """The directory holds nothing but the input, either as it was or as the result
    (given as bytes, or as what makes them)."""
    def check(context, result):
        left = sorted(set(os.listdir(context.work)) - {"bin"})
        if left != [name]:
            return [f"the directory holds {left}"]
        with open(context.path(name), "rb") as f:
            got = f.read()
        kept = [make() if callable(make) else make for make in (before, after)]
        return [] if got in kept else [
            f"{name} is neither untouched nor sorted: {len(got)} bytes, {show_tail(got)}"]
    return check


def whole_result(directory, names):
    """The directory holds just `names`, the first of them the complete result."""
    def check(context, result):
        left = sorted(set(os.listdir(context.path(directory))) - {"bin"})
        if left != sorted(names):
            return [f"{directory} holds {left}"]
        return holds(os.path.join(directory, names[0]), lambda: NUMBERS_SORTED)(context, result)
    return check


def as_root(context):
    if os.geteuid() != 0:
        return "making a file another user's or group's needs root"


def chown(name, user, group):
    def setup(context):
        os.chown(context.path(name), user, group)
    return setup


def group_is(name, group):
    def check(context, result):
        got = os.stat(context.path(name)).st_gid
        return [] if got == group else [f"{name} now belongs to group {got}"]
    return check


def hard_link(name, other):
    def setup(context):
        os.link(context.path(name), context.path(other))
    return setup


def slow_files(context):
    if not (context.slow_files and context.slow_files_no_unnamed):
        return "the slow file system libraries were not given (--slow-files...)"


def makes_unnamed_files(context):
    try:
        os.close(os.open(context.work, os.O_TMPFILE | os.O_WRONLY, 0o600))
    except (OSError, AttributeError):
        return "the file system here makes no unnamed files"


def long_numbers():
    return b"".join(b"%07d\n" % (i * 7919 % 3000000) for i in range(3000000))


def long_numbers_sorted():
    return b"".join(b"%07d\r\n" % i for i in range(3000000))


def interruption_rows():
    """Signals at random moments of a sort of NUMBERS onto itself. A release build
    takes about 0.09 s for it; each write to the slow file system takes 20 ms."""
    rows = []
    def row(title, prefix, setup=None, platforms=("linux",)):
        # Wine, ending a process on Ctrl-C, now and then says why on standard error
        # ("wine client error: ..."); the program itself says nothing.
        quiet = Expect(stderr=WINE_NOISE) if platforms == ("windows",) else Expect()
        rows.append(Case(title, args=["/Ilist.txt", "/Olist.txt"], files={"list.txt": NUMBERS},
                         run_as=prefix, setup=setup, platforms=platforms, expect=quiet,
                         check=only_the_input("list.txt", NUMBERS, NUMBERS_SORTED)))
    for signal_name in ("INT", "TERM"):
        for seed in range(12):
            row(f"SIG{signal_name} at a random moment of a sort onto itself ({seed})",
                interrupted(signal_name, seed))
        for seed in range(6):
            row(f"SIG{signal_name} while an unnamed replacement is written ({seed})",
                interrupted(signal_name, seed, writing=True, within=0.04),
                setup=all_of(makes_unnamed_files, slow_files))
            row(f"SIG{signal_name} while a named replacement is written ({seed})",
                interrupted(signal_name, seed, writing=True, named=True, within=0.04),
                setup=slow_files)
    for signal_name in ("HUP", "QUIT"):
        row(f"SIG{signal_name} while a named replacement is written",
            interrupted(signal_name, 1, writing=True, named=True, within=0.04), setup=slow_files)
    # A file that no replacement can take the place of is written over in place, and
    # an interruption that comes meanwhile waits until it is whole: the program then
    # ends by it, leaving the complete result. Another user's file in a sticky
    # directory, a file of a group its user is not in, a file with another hard link.
    for signal_name in ("INT", "TERM"):
        rows.append(Case(f"SIG{signal_name} while another user's file is written in place",
                         args=["/Ishared/list.txt", "/Oshared/list.txt"],
                         platforms=("linux",), files={"shared/list.txt": NUMBERS},
                         setup=all_of(as_root, slow_files, chmod("shared/list.txt", 0o666),
                                      chmod("shared", 0o1777)),
                         run_as=lambda c, s=signal_name: interrupted(
                             s, 2, within=0.04, in_place="shared")(c) + as_unprivileged(c),
                         check=checks(whole_result("shared", ["list.txt"]),
                                      owned_by_runner("shared/list.txt"))))
    rows.append(Case("SIGTERM while a file of another group is written in place",
                     args=["/Ilist.txt", "/Olist.txt"], files={"list.txt": NUMBERS},
                     platforms=("linux",),
                     setup=all_of(as_root, slow_files, chown("list.txt", 65534, 0)),
                     run_as=lambda c: interrupted("TERM", 3, within=0.04, in_place=".")(c)
                     + as_unprivileged(c),
                     check=checks(whole_result(".", ["list.txt"]), group_is("list.txt", 0))))
    rows.append(Case("SIGHUP while a hard-linked file is written in place",
                     args=["/Ilist.txt", "/Olist.txt"], files={"list.txt": NUMBERS},
                     platforms=("linux",),
                     setup=all_of(slow_files, hard_link("list.txt", "other.txt")),
                     run_as=interrupted("HUP", 4, within=0.04, in_place="."),
                     check=checks(whole_result(".", ["list.txt", "other.txt"]),
                                  holds("other.txt", lambda: NUMBERS_SORTED))))
    # Where the file system makes unnamed files, SIGKILL leaves nothing, but for the
    # instant between the replacement's getting its name and its move over the file:
    # the system has no call that moves an unnamed file over an existing one.
    for seed in range(12):
        row(f"SIGKILL at a random moment of a sort onto itself ({seed})", interrupted("KILL", seed),
            setup=makes_unnamed_files)
    for seed in range(6):
        row(f"SIGKILL while an unnamed replacement is written ({seed})",
            interrupted("KILL", seed, writing=True, within=0.04),
            setup=all_of(makes_unnamed_files, slow_files))
    # Under Wine, where the program's own part of a run is about 0.2 s, after half a
    # second of Wine's start: a Ctrl-C in that start is Wine's to lose, so the
    # moment counts from when the program holds its input open. The handler ends
    # the process with STATUS_CONTROL_C_EXIT, whose low byte (58) Wine gives as the
    # exit code.
    for seed in range(4):
        row(f"Ctrl-C at a random moment of a sort onto itself ({seed})",
            interrupted("INT", seed, reading="list.txt", within=0.15, codes="58"),
            platforms=("windows",))
    # A replacement written under Wine: the long list, so that the window in which the
    # replacement is open (a millisecond for NUMBERS) is one the harness cannot miss.
    for seed in range(4):
        rows.append(Case(f"Ctrl-C while a replacement is written ({seed})",
                         args=["/Ilist.txt", "/Olist.txt"], platforms=("windows",),
                         setup=write_file("list.txt", long_numbers),
                         run_as=interrupted("INT", seed, writing=True, named=True,
                                            within=0.02, codes="58"),
                         expect=Expect(stderr=WINE_NOISE),
                         check=only_the_input("list.txt", long_numbers, long_numbers_sorted)))
    # Written in place under Wine, where the console's handler waits for the file to
    # be whole; a list ten times as long, so that its writing lasts past a Ctrl-C.
    for seed in range(2):
        rows.append(Case(f"Ctrl-C while a hard-linked file is written in place ({seed})",
                         args=["/Ilist.txt", "/Olist.txt"], platforms=("windows",),
                         setup=all_of(write_file("list.txt", long_numbers),
                                      hard_link("list.txt", "link.txt")),
                         run_as=interrupted("INT", seed, within=0.002, codes="58",
                                            in_place="."),
                         expect=Expect(stderr=WINE_NOISE),
                         check=checks(no_stray_files("list.txt", "link.txt"),
                                      holds("link.txt", long_numbers_sorted))))
    # Windows shuts writers out of a file being read: a sort whose move meets the
    # other still reading is refused, and the other, moving later, succeeds.
    for seed in range(4):
        rows.append(Case(f"two sorts of one file onto itself at once ({seed})",
                         args=["/Ilist.txt", "/Olist.txt"], files={"list.txt": NUMBERS},
                         run_as=interrupted(None, seed, copies=2, codes=lambda c: (
                             "0,1" if c.platform == "windows" else "0")),
                         expect=at_most_one_refusal,
                         check=only_the_input("list.txt", NUMBERS_SORTED, NUMBERS_SORTED)))
    # Several sorts of one file at once, and a reader of it beside them: each sort
    # replaces the file whole, so the reader finds the old content or the result,
    # never an empty or partial file, and the file ends as the complete result.
    # Under Wine a sort whose move meets another still reading is refused, as above.
    for seed in range(3):
        rows.append(Case(f"sorts of one file onto itself at once, with a reader ({seed})",
                         args=["/Ilist.txt", "/Olist.txt"], files={"list.txt": NUMBERS},
                         run_as=lambda c, seed=seed: [
                             sys.executable, CONCURRENT_SORTS, "--file", c.path("list.txt"),
                             "--seed", str(seed), "--within", "0.05",
                             *(["--copies", "6", "--rounds", "2"] if c.platform == "linux" else
                               ["--copies", "4", "--rounds", "1", "--codes", "0,1"]), "--"],
                         expect=refusals(None),
                         check=lambda c, r: only_the_input("list.txt", NUMBERS_SORTED if
                                                           c.platform == "linux" else NUMBERS,
                                                           NUMBERS_SORTED)(c, r)))
    return rows


def refusals(most):
    """On Windows, up to `most` (None: any number) sorts may be refused access."""
    def expect(context):
        if context.platform != "windows":
            return Expect()
        refusal = report("EInOutError", ACCESS_DENIED)(context)
        times = "?" if most == 1 else "*"
        return Expect(stderr=re.compile(b"(?:" + refusal.pattern + b")" + times.encode(), re.DOTALL))
    return expect


at_most_one_refusal = refusals(1)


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
    # A path that begins with the switch sign is one: this is /D, and standard input is read.
    Case("a bare path is read as a switch", args=["/data/names.txt"], stdin=b"b\na\nb\n",
         expect=Expect(stdout=crlf("a", "b"))),
    Case("trailing spaces make lines different", args=["/D"], stdin=b"a \na\na\n",
         expect=Expect(stdout=crlf("a", "a "))),
    Case("empty lines collapse with /D", args=["/D"], stdin=b"\n\nb\n\n",
         expect=Expect(stdout=crlf("", "b"))),
    # The order itself is the Windows order on both systems; tests/order holds its
    # table. These rows check that the program's input paths reach it.
    Case("accents order by the collation, not by bytes", stdin="f\né\nz\ne\n".encode(),
         expect=Expect(stdout=crlf("e", "é", "f", "z")), platforms=("linux",)),
    Case("kana types order apart under Japanese, katakana first", env={"LC_ALL": "ja_JP.UTF-8"},
         args=["/D"], stdin="ア\nあ\nア\nあ\n".encode(),
         expect=Expect(stdout=crlf("ア", "あ")), platforms=("linux",)),
    Case("Shift-JIS lines under a Shift-JIS locale", env={"LC_ALL": "ja_JP.SJIS"},
         stdin=sjis("い\nア\nあ\nＢ\nａ\n"), platforms=("linux",),
         expect=Expect(stdout=crlf(sjis("ａ"), sjis("Ｂ"), sjis("ア"), sjis("あ"), sjis("い")))),
    # The code set is the locale's, never guessed. Read as UTF-8, ア (83 41) is a broken
    # character and "A", あ (82 A0) two broken characters, so ア comes first; nothing is said.
    Case("Shift-JIS lines under a UTF-8 locale are sorted as broken text, without a word",
         env={"LC_ALL": "ja_JP.UTF-8"}, stdin=sjis("あ\nア\n"), platforms=("linux",),
         expect=Expect(stdout=crlf(sjis("ア"), sjis("あ")))),
    # The code set is the one the C library has for the locale in force, and a locale
    # it does not have is C, whatever code set its name spells: here a UTF-8 "é" is
    # read as UTF-8, not as the Greek "Γ©" it would be in ISO-8859-7, and a Shift-JIS
    # name's second byte "\" is a separator, which refuses the name.
    Case("a locale the system lacks is C, though its name spells a code set",
         env={"LC_ALL": "xx_XX.ISO-8859-7"}, stdin="f\né\nz\ne\n".encode(),
         expect=Expect(stdout=crlf("e", "é", "f", "z")), platforms=("linux",)),
    Case("a Shift-JIS locale the system lacks is C", args=[b"/O" + sjis("表")],
         env={"LC_ALL": "ja_XX.SJIS"}, stdin=b"a\n", platforms=("linux",),
         expect=Expect(99, OUTPUT_REFUSED, files={os.fsdecode(sjis("表")): None})),
    Case("the code set follows LC_CTYPE when LC_ALL is not set", args=[b"/O" + sjis("表")],
         env={"LC_CTYPE": "ja_JP.SJIS"}, stdin=b"b\na\n", platforms=("linux",),
         expect=Expect(files={os.fsdecode(sjis("表")): crlf("a", "b")})),
    # In these code sets the ASCII bytes are other characters (or none alone), so
    # none can be an ANSI code page: the locale is C, the input is left as it was,
    # and each switch is read only from its own parameter (no /R, no /D, no /O taken
    # from "/Ikeep.txt").
    *[Case(f"a locale whose code set does not hold ASCII is C: {locale}",
           args=["/Ikeep.txt", "/Oout.txt"], env={"LC_ALL": locale}, platforms=("linux",),
           files={"keep.txt": b"b\na\nk\nb\n"}, setup=setup, run_as=run_as,
           expect=Expect(files={"keep.txt": b"b\na\nk\nb\n", "out.txt": crlf("a", "b", "b", "k")}))
      for locale, setup, run_as in [
          ("en_US.UTF-32", None, None), ("zh_CN.BOCU-1", None, None),
          ("en_US.UTF-16", None, None), ("zh_CN.GB_2312-80", None, None),
          # One the C library has: EBCDIC, where "a", "b" and "k" are "/", "â" and ",".
          ("en_US.IBM037", locale_of_the_run("en_US.IBM037", "en_US", "IBM037"),
           with_the_runs_locales)]],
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
    *[legacy_code_set_row(*row) for row in LEGACY_CODE_SETS],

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
    Case("stdin: a redirected file ends at a line-initial Ctrl-Z", stdin_path="in.txt",
         files={"in.txt": CTRL_Z_IN_THE_MIDDLE}, expect=Expect(stdout=BEFORE_THE_CTRL_Z)),
    Case("stdin: a pipe ends at a line-initial Ctrl-Z", stdin=CTRL_Z_IN_THE_MIDDLE,
         expect=Expect(stdout=BEFORE_THE_CTRL_Z)),
    Case("stdin: a long input read in many blocks", stdin=NUMBERS,
         expect=Expect(stdout=NUMBERS_SORTED)),
    # At a terminal Ctrl-D at the start of a line ends the input (Ctrl-Z would stop the job).
    Case("stdin: typed at a terminal, the input ends with Ctrl-D", platforms=("linux",),
         run_as=typed_at_a_terminal(b"pear\nApple\n\x04"), expect=Expect(stdout=crlf("Apple", "pear"))),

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
    Case("an existing output file is replaced by the result", args=["/Iin.txt", "/Oout.txt"],
         files={"in.txt": b"b\na\n", "out.txt": b"old contents that are longer\n"},
         setup=chmod("out.txt", 0o604),
         expect=Expect(files={"out.txt": crlf("a", "b"), "in.txt": b"b\na\n"}),
         check=checks(mode_of("out.txt", 0o604), no_stray_files("in.txt", "out.txt"))),
    Case("sorting a file onto itself", args=["/Ilist.txt", "/Olist.txt"],
         files={"list.txt": b"b\nc\na\n"}, setup=chmod("list.txt", 0o640),
         expect=Expect(files={"list.txt": crlf("a", "b", "c")}),
         check=checks(mode_of("list.txt", 0o640), no_stray_files("list.txt"))),
    # The replacement keeps what the file has beside its data: its access list and
    # other extended attributes, and no access list its directory would give a new file.
    Case("sorting onto itself keeps the access list and attributes", args=["/Ilist.txt", "/Olist.txt"],
         files={"list.txt": b"b\na\n"}, platforms=("linux",),
         setup=all_of(chmod("list.txt", 0o640), with_attributes("list.txt", {
             "user.origin": b"table", "system.posix_acl_access": ACL_NOBODY_READS})),
         expect=Expect(files={"list.txt": crlf("a", "b")}),
         check=checks(keeps_attributes("list.txt", {"system.posix_acl_access": ACL_NOBODY_READS,
                                                    "user.origin": b"table"}),
                      mode_of("list.txt", 0o640), no_stray_files("list.txt"))),
    Case("sorting onto itself gains no access list from the directory",
         args=["/Ilist.txt", "/Olist.txt"], files={"list.txt": b"b\na\n"}, platforms=("linux",),
         setup=with_attributes(".", {"system.posix_acl_default": ACL_NOBODY_READS}),
         expect=Expect(files={"list.txt": crlf("a", "b")}),
         check=checks(keeps_attributes("list.txt", {}), no_stray_files("list.txt"))),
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

    # A replacement's name is made so that its whole path fits in MAX_PATH; where
    # the directory is too deep for that, the file is written in place instead.
    *[Case(f"sorting onto itself by a path of {length} characters (Windows)", platforms=("windows",),
           setup=deep_list(length), run_as=deep_list_arguments(length), check=deep_list_sorted(length))
      for length in (254, 256, 258)],

    # The program's own refusals, in the order they are checked.
    Case("output switch without a name", args=["/O"], stdin=b"a\n", expect=Expect(99, OUTPUT_REFUSED)),
    # Read, standard input would fail: it is a directory.
    Case("output switch without a name is refused before the input is read", args=["/O"],
         stdin_path="dir", files={"dir/x": b""}, platforms=("linux",), expect=Expect(99, OUTPUT_REFUSED)),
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
    # Only Windows keeps a file another program is writing from being opened.
    Case("a file another program is writing is read", args=["/Ilog.txt"], files={"log.txt": b"b\na\n"},
         platforms=("linux",), expect=Expect(stdout=crlf("a", "b", "c")),
         **held_open_for_writing("log.txt", "c\n")),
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
    *[Case(f"the report's address is the same in every run ({system})", args=[argument],
           stdin=b"a\n", platforms=(system,), expect=failed("EInOutError", BAD_PATH),
           check=same_address_in_a_second_run)
      for system, argument in [("linux", "/Onodir/out.txt"), ("windows", "/Onodir\\out.txt")]],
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
    # Another user's writable file in a sticky directory: no replacement could be moved
    # over it, nor keep its owner, so it is written in place.
    Case("another user's file in a sticky directory is sorted onto itself",
         args=["/Ishared/list.txt", "/Oshared/list.txt"], files={"shared/list.txt": b"b\na\n"},
         setup=all_of(chmod("shared/list.txt", 0o666), chmod("shared", 0o1777)),
         run_as=as_unprivileged, platforms=("linux",),
         expect=Expect(files={"shared/list.txt": crlf("a", "b")}),
         check=checks(owned_by_runner("shared/list.txt"), lambda c, r: [] if os.listdir(
             c.path("shared")) == ["list.txt"] else [f"shared holds {os.listdir(c.path('shared'))}"])),
    Case("standard input that is a directory", stdin_path="dir", files={"dir/x": b""},
         platforms=("linux",), expect=failed("EInOutError", ACCESS_DENIED)),

    # The help front.
    *[help_case(f"brief help for {form}", [form], False) for form in ["/?", "-?", "+?", "?", "/help", "HELP"]],
    *[help_case(f"detailed help for {form}", [form], True) for form in ["/??", "-??x", "??"]],
    Case("help reads no input and writes no file", args=["/Iin.txt", "/Oout.txt", "/?"],
         files={"in.txt": b""},  # read, it would be refused as empty
         expect=lambda c: Expect(stdout=help_screen(c, own_base(c).encode(), False),
                                 files={"out.txt": None})),
    *[help_case(f"help is the same bytes under {locale}", ["/??"], True, env={"LC_ALL": locale})
      for locale in ["C", "ja_JP.UTF-8", "ja_JP.SJIS"]],
    Case("a renamed copy says so", args=["/?"], executable_name="sorter",
         expect=lambda c: Expect(stdout=help_screen(c, b"sorter", False, b"sorter")),
         platforms=("linux",)),
    Case("a renamed copy says so on the detailed screen", args=["??"],
         executable_name="sorter.exe",
         expect=lambda c: Expect(stdout=help_screen(c, b"sorter", True, b"sorter.exe"))),
    Case("the installed name without an extension is no renaming", args=["/?"],
         executable_name="quorle", platforms=("linux",),
         expect=lambda c: Expect(stdout=help_screen(c, b"quorle", False))),
    Case("the original name in capitals is no renaming", args=["/?"], executable_name="QUORLE.EXE",
         expect=lambda c: Expect(stdout=help_screen(c, b"QUORLE", False))),
    Case("help written to a full disk", args=["/?"], stdout_path="/dev/full", platforms=("linux",),
         expect=failed("EInOutError", DISK_FULL, stdout=None)),
    # Faults: the system refuses, runs out of room or memory, or the input is hostile.
    # Every one ends with the program's message or the error report, never a crash,
    # and leaves the input and any earlier output file as they were.
    Case("an output file on a full disk, more than a buffer", args=["/Iin.txt", "/O/dev/full"],
         files={"in.txt": NUMBERS}, platforms=("linux",),
         expect=failed("EInOutError", DISK_FULL, files={"in.txt": NUMBERS})),
    Case("standard output on a full disk, more than a buffer", stdin=NUMBERS,
         stdout_path="/dev/full", platforms=("linux",),
         expect=failed("EInOutError", DISK_FULL, stdout=None)),
    # A reader that goes away ends the Linux program as it ends every Unix filter, by
    # SIGPIPE and silently (a shell shows 141), whatever it was writing; started with
    # the signal ignored, or writing into an output file that is a pipe, it reports.
    *(Case(f"{what} into a pipe nobody reads ends by SIGPIPE", args=args, stdin=stdin,
           platforms=("linux",), run_as=lambda c: ["python3", "-c", INTO_A_CLOSED_PIPE],
           expect=Expect(code=-signal.SIGPIPE, stdout=b""))
      for what, args, stdin in (("sorted lines", [], b"b\na\n"), ("the help screen", ["/?"], None),
                                ("a refusal", ["/Imissing.txt"], None))),
    Case("the reader of the output goes away after a line", stdin=NUMBERS, platforms=("linux",),
         run_as=reader_goes_away("head -n 1"),
         expect=Expect(code=-signal.SIGPIPE, stdout=b"0000000\r\n")),
    Case("a shell shows 141 for a pipeline whose last reader ends first", platforms=("linux",),
         run_as=lambda c: ["bash", "-c", 'set -o pipefail; seq 1 300000 | "$@" | head -n 2', "bash"],
         expect=Expect(code=141, stdout=b"1\r\n10\r\n")),
    Case("a reader that goes away with SIGPIPE ignored is a failed write", stdin=NUMBERS,
         platforms=("linux",), run_as=reader_goes_away("head -n 1", ignored=True),
         expect=failed("EInOutError", BROKEN_PIPE, stdout=b"0000000\r\n")),
    Case("an output file that is a pipe whose reader goes away is a failed write",
         args=["/Ofifo"], stdin=NUMBERS, platforms=("linux",), setup=make_fifo("fifo"),
         run_as=lambda c: ["bash", "-c", 'head -c 1 fifo >/dev/null & exec "$@"', "bash"],
         expect=failed("EInOutError", BROKEN_PIPE)),
    # Windows says 232, the pipe is being closed; Wine says 233, no process is on the
    # other end.
    Case("the Windows program reports a reader that has gone", stdin=b"b\na\n",
         platforms=("windows",), run_as=lambda c: ["python3", "-c", INTO_A_CLOSED_PIPE],
         expect=failed("EInOutError", re.compile(
             re.escape(sjis("I/O エラー (")) + rb"23[23]" + re.escape(b")")))),
    Case("a terminal that has gone away is a device error", stdin=b"a\n", platforms=("linux",),
         run_as=lambda c: ["python3", "-c", "import os, pty, sys; master, slave = pty.openpty(); "
                           "os.close(master); os.dup2(slave, 1); os.execv(sys.argv[1], sys.argv[1:])"],
         expect=failed("EInOutError", sjis("I/O エラー (1117)"))),
    Case("an output name that is a directory", args=["/Iin.txt", "/Osub"],
         files={"in.txt": b"b\na\n", "sub/keep": b"k"}, platforms=("linux",),
         expect=failed("EInOutError", ACCESS_DENIED, files={"in.txt": b"b\na\n", "sub/keep": b"k"})),
    Case("an existing read-only output file is left as it was", args=["/Iin.txt", "/Oout.txt"],
         files={"in.txt": b"b\na\n", "out.txt": b"keep\n"}, setup=chmod("out.txt", 0o444),
         run_as=as_unprivileged, platforms=("linux",),
         expect=failed("EInOutError", ACCESS_DENIED, files={"out.txt": b"keep\n"})),
    Case("an unreadable input is not sorted onto itself", args=["/Isecret.txt", "/Osecret.txt"],
         files={"secret.txt": b"b\na\n"}, setup=chmod("secret.txt", 0o200), run_as=as_unprivileged,
         platforms=("linux",),
         expect=failed("EFOpenError", lambda c: sjis('ファイル "') + os.path.join(
             os.path.realpath(c.work), "secret.txt").encode() + b'". Permission denied' + sjis(" は開けません"),
             files={"secret.txt": b"b\na\n"})),
    # Backtracking over every way the stars could split the name would never end here.
    Case("a wildcard of many stars against a long name is missing", args=["/I" + "*a" * 12 + "*b"],
         files={"a" * 200: b"x\n"}, platforms=("linux",), expect=Expect(99, INPUT_MISSING)),
    Case("a wildcard matching only a directory is missing", args=["/Isu*"], files={"sub/x": b"x"},
         expect=Expect(99, INPUT_MISSING)),
    Case("a 64 MiB line from a file", args=["/Iin.txt", "/Oout.txt"],
         setup=write_file("in.txt", lambda: b"y" * LONG_LINE + b"\nx\n"),
         check=checks(holds("out.txt", lambda: b"x\r\n" + b"y" * LONG_LINE + b"\r\n"),
                      holds("in.txt", lambda: b"y" * LONG_LINE + b"\nx\n"))),
    Case("a 64 MiB line from standard input, without a line end", args=["/Oout.txt"],
         stdin_path="in.txt", setup=write_file("in.txt", lambda: b"z" * LONG_LINE),
         check=holds("out.txt", lambda: b"z" * LONG_LINE + b"\r\n")),
    Case("two million empty lines", stdin=b"\n" * 2000000, expect=Expect(stdout=b"\r\n" * 2000000)),
    Case("two million empty lines are one without duplicates", args=["/D", "/R"],
         stdin=b"\n" * 2000000, expect=Expect(stdout=b"\r\n")),
    Case("binary lines from standard input: NUL and 0xFF are data", stdin=b"\n".join(BINARY),
         expect=Expect(stdout=None), check=same_lines(BINARY)),
    Case("a binary input file: its text ends at the first NUL", args=["/Ibin.dat"],
         files={"bin.dat": b"\n".join(l.replace(b"\0", b"") for l in BINARY[:1000]) + b"\n\0"
                + b"\n".join(BINARY[1000:])},
         expect=Expect(stdout=None), check=same_lines([l.replace(b"\0", b"") for l in BINARY[:1000]])),
    Case("invalid UTF-8 is sorted, not lost", stdin=b"\n".join(INVALID_UTF8),
         expect=Expect(stdout=None), check=same_lines(INVALID_UTF8)),
    # A lead byte keeps its line end; standing alone it is the code page's default
    # character ・, which sorts before kana.
    Case("Shift-JIS: a lone lead byte at the end of standard input", env={"LC_ALL": "ja_JP.SJIS"},
         stdin=sjis("い\nあ\n") + b"\x82", platforms=("linux",),
         expect=Expect(stdout=crlf(b"\x82", sjis("あ"), sjis("い")))),
    Case("Shift-JIS: lone lead bytes before line ends in a file", args=["/Iin.txt"],
         env={"LC_ALL": "ja_JP.SJIS"}, platforms=("linux",),
         files={"in.txt": sjis("い") + b"\r\n\x82\r\n" + sjis("あ") + b"\r\x82"},
         expect=Expect(stdout=crlf(b"\x82", b"\x82", sjis("あ"), sjis("い")))),

    # Memory exhaustion, under an address-space limit: the report, never a crash.
    Case("memory runs out reading standard input", stdin=b"\n" * 4000000, run_as=MEMORY_LIMIT,
         setup=unsanitized, platforms=("linux",), expect=failed("EOutOfMemory", OUT_OF_MEMORY)),
    Case("memory runs out for an input file larger than memory", args=["/Ihuge.txt", "/Oout.txt"],
         files={"out.txt": b"keep\n"}, run_as=MEMORY_LIMIT, platforms=("linux",),
         setup=all_of(unsanitized, sparse_file("huge.txt", 1 << 30)),
         expect=failed("EOutOfMemory", OUT_OF_MEMORY, files={"out.txt": b"keep\n"})),
    Case("memory runs out sorting lines that were read", args=["/Iin.txt", "/Oout.txt"],
         files={"out.txt": b"keep\n"}, run_as=MEMORY_LIMIT, platforms=("linux",),
         setup=all_of(unsanitized, write_file("in.txt", lambda: b"".join(
             b"%06dx%s\n" % (i * 7919 % 200000, b"x" * 100) for i in range(200000)))),
         expect=failed("EOutOfMemory", OUT_OF_MEMORY, files={"out.txt": b"keep\n"})),

    same_on_any_cores([]),
    same_on_any_cores(["/R", "/D"]),

    # The memory a sort needs, as the manual states it: two to three times the input
    # for lines of some tens of bytes, about seven times for single words.
    memory_case("memory for lines of eight words", 3, 8, (3, 10)),
    memory_case("memory for lines of one word", 7.5, 1, (4, 14)),

    # Past the file-size limit a write fails like one to a full disk.
    Case("sorting onto itself past the file-size limit leaves the file whole",
         args=["/Ilist.txt", "/Olist.txt"], files={"list.txt": NUMBERS}, run_as=FILE_SIZE_LIMIT,
         platforms=("linux",), expect=failed("EInOutError", DISK_FULL, files={"list.txt": NUMBERS}),
         check=no_stray_files("list.txt")),
    # An existing output file is replaced whole, so a failed write leaves it as it was.
    Case("an output file past the file-size limit is left as it was",
         args=["/Iin.txt", "/Oout.txt"], files={"in.txt": NUMBERS, "out.txt": b"old\n"},
         run_as=FILE_SIZE_LIMIT, platforms=("linux",),
         expect=failed("EInOutError", DISK_FULL, files={"in.txt": NUMBERS, "out.txt": b"old\n"}),
         check=no_stray_files("in.txt", "out.txt")),
    Case("a new output file past the file-size limit holds the result's beginning",
         args=["/Iin.txt", "/Oout.txt"], files={"in.txt": NUMBERS},
         run_as=FILE_SIZE_LIMIT, platforms=("linux",),
         expect=failed("EInOutError", DISK_FULL, files={"in.txt": NUMBERS}),
         check=lambda c, r: [] if 0 < os.path.getsize(c.path("out.txt")) < len(NUMBERS_SORTED)
         and NUMBERS_SORTED.startswith(open(c.path("out.txt"), "rb").read())
         else ["out.txt is not a beginning of the result"]),

    # Sorting a file onto itself on a disk with too little room for the result.
    Case("sorting onto itself on a full disk leaves the file whole",
         args=["/Idisk/list.txt", "/Odisk/list.txt"], platforms=("linux",),
         setup=small_disk({"list.txt": DISK_LIST}, free=32768), teardown=unmount_disk,
         expect=failed("EInOutError", DISK_FULL, files={"disk/list.txt": DISK_LIST}),
         check=disk_holds_only("list.txt", "filler")),
    # No replacement can be made in a read-only directory: the file is written over
    # in place, but only once room for the whole result is made sure of.
    in_place_on_small_disk("sorting onto itself in place on a full disk leaves the file whole",
                           free=8192, expect=failed("EInOutError", DISK_FULL,
                                                    files={"disk/list.txt": DISK_LIST})),
    in_place_on_small_disk("sorting onto itself in place with room to spare", free=65536,
                           expect=Expect(files={"disk/list.txt": b"".join(
                               b"%06d\r\n" % i for i in range(15000))})),
    # Any existing file no replacement can take the place of, the input or not, is
    # written in place the same way: never emptied before room for the result is sure.
    Case("an existing hard-linked output file on a full disk is left as it was",
         args=["/Ilist.txt", "/Odisk/out.txt"], files={"list.txt": DISK_LIST},
         platforms=("linux",), teardown=unmount_disk,
         setup=all_of(small_disk({"out.txt": b"keep\n"}, free=8192),
                      hard_link("disk/out.txt", "disk/link.txt")),
         expect=failed("EInOutError", DISK_FULL,
                       files={"disk/out.txt": b"keep\n", "disk/link.txt": b"keep\n"}),
         check=disk_holds_only("out.txt", "link.txt", "filler")),

    # Interruptions leave the file whole and nothing beside it.
    *interruption_rows(),

    *terminal_rows(),

    # Without ICU's data nothing can be decoded or ordered, nor every report written:
    # the program stops before it starts, as the system's loader does for a missing
    # library, in a two-byte code set as well.
    # The program maps the library's file itself and falls back on the loader, whose
    # message it gives: an empty file, and one that is no library at all.
    *(Case(f"without ICU's data library the program does not start ({what})",
           args=["/Iin.txt"], files={"in.txt": FRUIT, "text.txt": b"not a library\n" * 500},
           env={"LC_ALL": "ja_JP.SJIS"}, platforms=("linux",),
           setup=icu_data_hidden, run_as=icu_data_replaced_by(stand_in),
           expect=Expect(code=127, stdout=b"", stderr=re.compile(
               rb"quorle: error while loading shared libraries: \S*libicudata\.so\.[0-9]+: [^\n]+\n")))
      for what, stand_in in [("empty", "/dev/null"), ("no library", "text.txt")]),
    # With the loader's search path set, the loader finds the library as it would.
    Case("ICU's data found by the loader when its search path is set", args=["/Iin.txt"],
         files={"in.txt": FRUIT}, env={"LD_LIBRARY_PATH": "/nonexistent"}, platforms=("linux",),
         expect=Expect(stdout=FRUIT_SORTED)),
]
