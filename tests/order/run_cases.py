#!/usr/bin/env python3
"""Runs the order-case table (cases.py) against a built quorle.

    run_cases.py --program build/test/quorle
    run_cases.py --platform windows --program "scripts/wine-run.sh build/windows-test/quorle.exe"

Each chain's lines are given to the program in a fixed shuffled order, in the
locale's code set (Linux; the Japanese chains also in Shift-JIS under ja_JP.SJIS,
the English, German and French ones also in CP1252, ISO-8859-1 and ISO-8859-15
under those locales) or in its Windows code page (Windows, under Wine in that locale). The output must
be byte for byte what the program's quicksort makes of that input when it compares
lines by their places in the chain, so the ties are checked exactly too. Where one
order of the input could not tell a tie from a strict order, or the reverse, for
some neighbours, more fixed orders are added until every neighbour's relation
shows in some output. Ends with "N passed, N failed".
"""
import argparse
import concurrent.futures
import dataclasses
import os
import random
import shlex
import subprocess
import sys
import tempfile
from typing import List

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases as table  # noqa: E402
import wine  # noqa: E402

TIE = "="
RAW = "surrogateescape"  # how the table writes bytes that are no character of the code set
MAX_ORDERS = 200  # input orders tried per chain


def ranked(chain):
    """The chain's lines and, for each, the number of its group of order-equal lines."""
    lines, ranks = [], []
    for k, item in enumerate(chain):
        if item == TIE:
            continue
        tied = k > 0 and chain[k - 1] == TIE
        lines.append(item)
        ranks.append(ranks[-1] if tied else len(set(ranks)))
    return lines, ranks


def quicksort(items, compare):
    """The program's sort: the pivot followed by its index, left parts first."""
    items = list(items)

    def sort(left, right):
        while True:
            i, j, p = left, right, (left + right) // 2
            while True:
                while compare(items[i], items[p]) < 0:
                    i += 1
                while compare(items[j], items[p]) > 0:
                    j -= 1
                if i <= j:
                    items[i], items[j] = items[j], items[i]
                    if p == i:
                        p = j
                    elif p == j:
                        p = i
                    i += 1
                    j -= 1
                if i > j:
                    break
            if left < j:
                sort(left, j)
            left = i
            if i >= right:
                return

    if len(items) > 1:
        sort(0, len(items) - 1)
    return items


def by_rank(rank):
    return lambda a, b: (rank[a] > rank[b]) - (rank[a] < rank[b])


def alternatives(lines, ranks):
    """For each pair of neighbours, the other relations they might have had: a strict
    pair held equal, an equal pair ordered either way. Identical lines are always
    order-equal, so theirs are left out."""
    out = []
    for k in range(len(lines) - 1):
        if lines[k] == lines[k + 1]:
            continue
        if ranks[k] != ranks[k + 1]:
            merged = [r if r <= ranks[k] else r - 1 for r in ranks]
            out.append((k, "=", merged))
        else:
            for later in (1, -1):  # the rest of the group after, or before, this part
                split = [(r, later if i > k and r == ranks[k] else 0) for i, r in enumerate(ranks)]
                out.append((k, "<" if later > 0 else ">", split))
    return out


def input_orders(lines, ranks):
    """Fixed shuffled orders of the chain's indexes, as few as show every relation."""
    indexes = list(range(len(lines)))
    open_ = alternatives(lines, ranks)
    orders = []
    seed = "\n".join(lines)
    for attempt in range(MAX_ORDERS):
        order = indexes[:]
        random.Random(f"{seed}/{attempt}".encode("utf-8", RAW)).shuffle(order)
        expected = [lines[i] for i in quicksort(order, by_rank(ranks))]
        telling = [a for a in open_
                   if [lines[i] for i in quicksort(order, by_rank(a[2]))] != expected]
        if telling or not orders:
            orders.append(order)
            open_ = [a for a in open_ if a not in telling]
        if not open_:
            break
    return orders, open_


# The code sets a chain's locale may name; such a chain runs in its code set only.
CODE_SET_CHAINS = {"SJIS": "cp932", "CP1252": "cp1252"}

# The locales whose code set is one of the Windows code page's, or nearly: the
# chains of the language run in it too, where it carries all their lines, so that
# the Linux build's order in that code set is held to the Windows order as well.
LEGACY = {
    "en_US": [("en_US.CP1252", "cp1252")],
    "de_DE": [("de_DE.ISO-8859-1", "latin-1")],
    "fr_FR": [("fr_FR.ISO-8859-15", "iso8859_15")],
}


def carried(line, codec):
    try:
        line.encode(codec)
        return True
    except UnicodeEncodeError:
        return False


@dataclasses.dataclass
class Run:
    name: str
    locale: str = ""  # the POSIX locale the program runs under
    codec: str = ""  # how its lines are written
    given: List[str] = dataclasses.field(default_factory=list)
    expected: List[str] = dataclasses.field(default_factory=list)
    fault: str = ""  # in the table itself


def runs(args) -> List[Run]:
    out = []
    for number, (locale, chain) in enumerate(table.CHAINS, 1):
        lines, ranks = ranked(chain)
        orders, untold = input_orders(lines, ranks)
        name = f"#{number} {locale}: {lines[0]!r} .. {lines[-1]!r}"
        if untold:
            k = untold[0][0]
            out.append(Run(name, fault=f"no input order tells how {lines[k]!r} and "
                                       f"{lines[k + 1]!r} are ordered"))
            continue
        if args.platform == "windows":
            settings = [(wine.windows_locale(locale), wine.code_page(locale))]
        elif "." in locale and not locale.endswith(".UTF-8"):
            settings = [(locale, CODE_SET_CHAINS[locale.split(".")[1]])]
        elif locale.startswith("ja_JP"):
            settings = [(locale, "utf-8"), ("ja_JP.SJIS", "cp932")]
        else:
            settings = [(locale, "utf-8")] + [
                (legacy, codec) for legacy, codec in LEGACY.get(locale.split(".")[0], [])
                if all(carried(line, codec) for line in lines)]
        for posix, codec in settings:
            for n, order in enumerate(orders):
                label = name + (f" [{posix}]" if posix != locale else "") + \
                    (f" #{n + 1}" if len(orders) > 1 else "")
                expected = [lines[i] for i in quicksort(order, by_rank(ranks))]
                out.append(Run(label, posix, codec, [lines[i] for i in order], expected))
    return out


def ask_helper(args, locale, chain):
    """CompareStringA itself, through the helper: each neighbour pair of the chain
    must be less, or equal where the chain says so, and the code page the expected."""
    lines, ranks = ranked(chain)
    posix, codec = wine.windows_locale(locale), wine.code_page(locale)
    env = wine.environment(posix)
    helper = shlex.split(args.helper)
    problems = []
    shown = subprocess.run(helper + ["locale"], capture_output=True, env=env, check=True)
    if f" ansi {codec[2:]} " not in shown.stdout.decode():
        problems.append(f"Wine under {posix}: {shown.stdout.decode().strip()}, expected {codec}")
    with tempfile.NamedTemporaryFile(suffix=".txt") as f:
        f.write(b"".join(line.encode(codec, RAW) + b"\n" for line in lines))
        f.flush()
        report = subprocess.run(helper + ["pairs", f.name, "-e", "-n", str(len(lines))],
                                capture_output=True, env=env, check=True).stdout
    said = {}
    for entry in report.split(b"\n")[1:]:
        if entry:
            number, verdict = entry.split(b" ")[:2]
            said[int(number)] = verdict.decode()
    for k in range(1, len(lines)):
        want = "=" if ranks[k - 1] == ranks[k] else "<"
        if said.get(k, "<") != want:
            problems.append(f"CompareStringA: {lines[k - 1]!r} {said.get(k, '<')} "
                            f"{lines[k]!r}, the table says {want}")
    return problems


def run(args, case: Run):
    if case.fault:
        return [f"the table: {case.fault}"]
    try:
        data = b"".join(line.encode(case.codec, RAW) + b"\n" for line in case.given)
    except UnicodeEncodeError as error:
        return [f"the table: a line that {case.codec} cannot carry: {error}"]
    if args.platform == "windows":
        env = wine.environment(case.locale)
    else:
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
        env["LC_ALL"] = case.locale
    result = subprocess.run(shlex.split(args.program), input=data, capture_output=True, env=env,
                            timeout=args.timeout)
    want = b"".join(line.encode(case.codec, RAW) + b"\r\n" for line in case.expected)
    problems = []
    if result.returncode != 0:
        problems.append(f"exit code {result.returncode}")
    if result.stderr:
        problems.append(f"stderr {result.stderr[:300]!r}")
    if result.stdout != want:
        got = result.stdout.decode(case.codec, RAW).split("\r\n")
        problems.append(f"order {got[:-1] if got[-1:] == [''] else got}\n"
                        f"      expected {case.expected}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="command line running quorle")
    parser.add_argument("--platform", default="linux", choices=["linux", "windows"])
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--filter", default="", help="run only chains whose name holds this")
    parser.add_argument("--helper", help="also ask CompareStringA through this command line "
                        "running the helper (windows_order.exe) about each chain")
    args = parser.parse_args()

    planned = [r for r in runs(args) if args.filter in r.name]
    counts = {"passed": 0, "failed": 0}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(run, args, r): r.name for r in planned}
        if args.helper:
            for number, (locale, chain) in enumerate(table.CHAINS, 1):
                name = f"#{number} {locale}: CompareStringA"
                if args.filter in name:
                    futures[pool.submit(ask_helper, args, locale, chain)] = name
        for future in concurrent.futures.as_completed(futures):
            problems = future.result()
            counts["failed" if problems else "passed"] += 1
            if problems:
                print(f"FAILED: {futures[future]}\n    " + "\n    ".join(problems), flush=True)
    print(f"{counts['passed']} passed, {counts['failed']} failed")
    sys.exit(1 if counts["failed"] else 0)


if __name__ == "__main__":
    main()
