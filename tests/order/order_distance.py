#!/usr/bin/env python3
"""How far the Linux build's order is from the Windows order, on a word list.

    order_distance.py LANGUAGE... [--sample N]
    order_distance.py --all [--sample N]

For each language: the words of its list that its Windows code page carries, once
each, shuffled with a fixed seed (and cut to the first N with --sample) are sorted
by the Linux build under the language's locale (UTF-8; the Japanese lists also as
code page 932 under ja_JP.SJIS) and, in the code page, by the Windows build under
Wine. The helper asks CompareStringA about each neighbouring pair of the Linux
output, in the code page. One row per run:

    language, lines, % at the same position as in the Windows output,
    % of neighbouring Linux pairs that Windows orders the other way,
    whether the two outputs are byte for byte the same

--all prints every configured language as a markdown table. Word lists come from
Debian's packages: /usr/share/dict lists as they are; hunspell dictionaries as their
stems (the count line skipped, each entry cut at its first "/" before the affix
flags or at the first white space before morphological fields; affixes are not
expanded). A missing package is installed when running as root, otherwise named.
"""
import argparse
import concurrent.futures
import contextlib
import dataclasses
import math
import os
import random
import re
import shlex
import subprocess
import sys
import tempfile
import time
import unicodedata
from typing import Callable, List, Optional

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine  # noqa: E402

SEED = 20240601
DICT = "/usr/share/dict"
HUNSPELL = "/usr/share/hunspell"
SKK = "/usr/share/skk/SKK-JISYO.L"


@dataclasses.dataclass
class Language:
    name: str  # as the table shows it
    locale: str  # the Linux locale, and Wine's
    package: str
    source: str  # dict:FILE[:ENCODING], hunspell:NAME, skk:lines or skk:words
    linux_codesets: tuple = ("UTF-8",)
    core: bool = True  # measured in the test command; the others only with --all
    # The corpus's own reader, for sources of other kinds (real text lines).
    reader: Optional[Callable[["Language"], List[str]]] = None

    @property
    def codepage(self):  # the Windows ANSI code page, as Python names it
        return wine.code_page(self.locale)


LANGUAGES = {
    "en": Language("English", "en_US.UTF-8", "wamerican", "dict:american-english"),
    "fr": Language("French", "fr_FR.UTF-8", "wfrench", "dict:french"),
    "de": Language("German", "de_DE.UTF-8", "wngerman", "dict:ngerman"),
    "es": Language("Spanish", "es_ES.UTF-8", "wspanish", "dict:spanish"),
    "it": Language("Italian", "it_IT.UTF-8", "witalian", "dict:italian"),
    "pt": Language("Portuguese", "pt_PT.UTF-8", "wportuguese", "dict:portuguese"),
    "nl": Language("Dutch", "nl_NL.UTF-8", "wdutch", "dict:dutch"),
    "sv": Language("Swedish", "sv_SE.UTF-8", "wswedish", "dict:swedish:latin-1"),
    "da": Language("Danish", "da_DK.UTF-8", "wdanish", "dict:danish"),
    "nb": Language("Norwegian", "nb_NO.UTF-8", "wnorwegian", "dict:bokmaal:latin-1"),
    "ca": Language("Catalan", "ca_ES.UTF-8", "wcatalan", "dict:catalan", core=False),
    "is": Language("Icelandic", "is_IS.UTF-8", "hunspell-is", "hunspell:is_IS", core=False),
    "pl": Language("Polish", "pl_PL.UTF-8", "wpolish", "dict:polish"),
    "cs": Language("Czech", "cs_CZ.UTF-8", "hunspell-cs", "hunspell:cs_CZ"),
    "hu": Language("Hungarian", "hu_HU.UTF-8", "hunspell-hu", "hunspell:hu_HU"),
    "sk": Language("Slovak", "sk_SK.UTF-8", "hunspell-sk", "hunspell:sk_SK", core=False),
    "sl": Language("Slovenian", "sl_SI.UTF-8", "hunspell-sl", "hunspell:sl_SI",
                   core=False),
    "hr": Language("Croatian", "hr_HR.UTF-8", "hunspell-hr", "hunspell:hr_HR",
                   core=False),
    "ro": Language("Romanian", "ro_RO.UTF-8", "hunspell-ro", "hunspell:ro_RO",
                   core=False),
    "ru": Language("Russian", "ru_RU.UTF-8", "hunspell-ru", "hunspell:ru_RU"),
    "uk": Language("Ukrainian", "uk_UA.UTF-8", "wukrainian", "dict:ukrainian"),
    "bg": Language("Bulgarian", "bg_BG.UTF-8", "wbulgarian", "dict:bulgarian"),
    "el": Language("Greek", "el_GR.UTF-8", "hunspell-el", "hunspell:el_GR"),
    "tr": Language("Turkish", "tr_TR.UTF-8", "hunspell-tr", "hunspell:tr_TR"),
    "he": Language("Hebrew", "he_IL.UTF-8", "hunspell-he", "hunspell:he_IL",
                   core=False),
    "ar": Language("Arabic", "ar_SA.UTF-8", "hunspell-ar", "hunspell:ar", core=False),
    "lt": Language("Lithuanian", "lt_LT.UTF-8", "hunspell-lt", "hunspell:lt_LT",
                   core=False),
    "lv": Language("Latvian", "lv_LV.UTF-8", "hunspell-lv", "hunspell:lv_LV",
                   core=False),
    "et": Language("Estonian", "et_EE.UTF-8", "myspell-et", "hunspell:et_EE",
                   core=False),
    "vi": Language("Vietnamese", "vi_VN.UTF-8", "hunspell-vi", "hunspell:vi_VN"),
    "th": Language("Thai", "th_TH.UTF-8", "hunspell-th", "hunspell:th_TH"),
    "ko": Language("Korean", "ko_KR.UTF-8", "hunspell-ko", "hunspell:ko", core=False),
    "ja-lines": Language("Japanese, SKK dictionary lines", "ja_JP.UTF-8", "skkdic",
                         "skk:lines", linux_codesets=("UTF-8", "SJIS")),
    "ja-words": Language("Japanese, SKK candidate words", "ja_JP.UTF-8", "skkdic",
                         "skk:words", linux_codesets=("UTF-8", "SJIS")),
}


def source_path(language):
    """The file or folder whose presence says the language's package is installed."""
    kind, _, rest = language.source.partition(":")
    if language.reader:
        return rest
    if kind == "dict":
        return os.path.join(DICT, rest.split(":")[0])
    if kind == "hunspell":
        return os.path.join(HUNSPELL, rest + ".dic")
    return SKK


def hunspell_encoding(name):
    with open(os.path.join(HUNSPELL, name + ".aff"), "rb") as aff:
        for line in aff:
            match = re.match(rb"\s*SET\s+(\S+)", line)
            if match:
                return match.group(1).decode()
    return "ISO8859-1"  # hunspell's default


def skk_entries():
    text = subprocess.run(["iconv", "-f", "EUC-JP", "-t", "UTF-8", SKK], check=True,
                          capture_output=True).stdout.decode("utf-8")
    return text.splitlines()


def skk_candidates(lines):
    """The candidate words, parsed as bench/corpora.py parses them."""
    for line in lines:
        if not line or line.startswith(";") or " /" not in line:
            continue
        for candidate in line.split(" /", 1)[1].split("/"):
            candidate = candidate.split(";", 1)[0]
            if candidate and not candidate.startswith("("):  # skip Lisp forms
                yield candidate


def read_words(language) -> List[str]:
    if language.reader:
        return language.reader(language)
    kind, _, rest = language.source.partition(":")
    if kind == "dict":
        name, _, encoding = rest.partition(":")
        with open(os.path.join(DICT, name), encoding=encoding or "utf-8") as f:
            return f.read().splitlines()
    if kind == "hunspell":
        with open(os.path.join(HUNSPELL, rest + ".dic"), encoding=hunspell_encoding(rest),
                  errors="replace") as f:
            entries = f.read().splitlines()[1:]
        return [re.split(r"(?<!\\)/|\s", entry, maxsplit=1)[0].replace("\\/", "/")
                for entry in entries]
    lines = skk_entries()
    return lines if rest == "lines" else list(skk_candidates(lines))


def fits(text, codepage):
    try:
        return text.encode(codepage).decode(codepage) == text
    except UnicodeError:
        return False


def in_code_page(word, codepage) -> Optional[str]:
    """The word as the code page can carry it: composed where the code page has the
    composed letter, with combining marks where it has only those (Vietnamese in
    1258); None when it cannot."""
    composed = unicodedata.normalize("NFC", word)
    if fits(composed, codepage):
        return composed
    out = ""
    # Each letter with the combining marks that follow it.
    for cluster in re.findall(r".[\u0300-\u036f]*", unicodedata.normalize("NFD", word), re.S):
        for cut in range(len(cluster), 0, -1):
            head = unicodedata.normalize("NFC", cluster[:cut])
            if fits(head, codepage) and fits(cluster[cut:], codepage):
                out += head + cluster[cut:]
                break
        else:
            return None
    return out


def corpus(language, sample: Optional[int]) -> List[str]:
    """The words the code page carries, once each, shuffled with a fixed seed."""
    codepage = language.codepage
    words = [w for w in dict.fromkeys(read_words(language)) if w and "\ufffd" not in w]
    # Most words are composed and made of characters the code page has: each
    # character is tried once, and only the other words one by one.
    text = "\n".join(words)
    foreign = [c for c in set(text) if not fits(c, codepage)]
    if foreign or not unicodedata.is_normalized("NFC", text):
        odd = re.compile("[" + "".join(map(re.escape, foreign)) + "]") if foreign else None
        kept = {}
        for word in words:
            if (odd is None or not odd.search(word)) and unicodedata.is_normalized("NFC", word):
                kept[word] = None
            else:
                fitted = in_code_page(word, codepage)
                if fitted:
                    kept[fitted] = None
        words = list(kept)
    rng = random.Random(f"{SEED}/{language.source}")
    if sample and sample < len(words):
        return rng.sample(words, sample)
    rng.shuffle(words)
    return words


def ensure_packages(languages):
    """Installs the missing corpora's packages as root; otherwise says what to install."""
    missing = sorted({l.package for l in languages if not os.path.exists(source_path(l))})
    if not missing:
        return
    if os.geteuid() != 0:
        sys.exit("order_distance.py: missing corpora; install them with:\n"
                 f"    sudo apt-get install -y {' '.join(missing)}")
    print(f"installing {' '.join(missing)}", file=sys.stderr)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "update", "-q"], check=True, env=env, stdout=sys.stderr)
    subprocess.run(["apt-get", "install", "-y", "-q"] + missing, check=True, env=env,
                   stdout=sys.stderr)


def run(command, stdin_path, env):
    with open(stdin_path, "rb") as stdin:
        result = subprocess.run(command, stdin=stdin, capture_output=True, env=env)
    if result.returncode != 0:
        raise RuntimeError(f"{shlex.join(command)}: exit code {result.returncode}\n"
                           + result.stderr.decode(errors="replace"))
    return result.stdout


def output_lines(data):
    if not data.endswith(b"\r\n"):
        raise RuntimeError("an output that does not end with CR LF")
    return data[:-2].split(b"\r\n")


@dataclasses.dataclass
class Row:
    name: str
    lines: int
    same_position: float
    other_way: float
    identical: bool
    seconds: float
    examples: str = ""


def measure(key, language, args, work) -> List[Row]:
    started = time.monotonic()
    words = corpus(language, args.sample)
    page = os.path.join(work, f"{key}.{language.codepage}")
    with open(page, "wb") as f:
        f.write(b"".join(w.encode(language.codepage) + b"\n" for w in words))
    utf8 = os.path.join(work, f"{key}.utf8")
    with open(utf8, "wb") as f:
        f.write(b"".join(w.encode() + b"\n" for w in words))
    windows = run(shlex.split(args.windows), page, wine.environment(language.locale))
    with open(os.path.join(work, f"{key}.windows"), "wb") as f:
        f.write(windows)
    windows = output_lines(windows)
    rows = []
    for codeset in language.linux_codesets:
        linux_env = dict(os.environ, LC_ALL=language.locale.split(".")[0] + "." + codeset)
        if codeset == "UTF-8":
            linux = [line.decode().encode(language.codepage)
                     for line in output_lines(run([args.linux], utf8, linux_env))]
        else:
            linux = output_lines(run([args.linux], page, linux_env))
        ordered = os.path.join(work, f"{key}.{codeset}.linux")
        with open(ordered, "wb") as f:
            f.write(b"".join(line + b"\n" for line in linux))
        report = subprocess.run(shlex.split(args.helper) + ["pairs", ordered, "-n",
                                str(args.examples)], capture_output=True,
                                env=wine.environment(language.locale), check=True).stdout
        summary, _, listed = report.partition(b"\n")
        counts = dict(zip(*[iter(summary.decode().split())] * 2))
        pairs = int(counts["pairs"])
        same = sum(a == b for a, b in zip(linux, windows))
        name = language.name + (f" ({codeset})" if len(language.linux_codesets) > 1 else "")
        rows.append(Row(name, len(linux), 100.0 * same / max(len(linux), 1),
                        100.0 * int(counts["greater"]) / max(pairs, 1), linux == windows,
                        time.monotonic() - started,
                        listed.decode(language.codepage, errors="replace")))
    return rows


# What the Linux order must reach: the same bytes as the Windows build for these,
# and at most this share of neighbouring pairs ordered the other way for the rest.
IDENTICAL = {"en", "fr", "de"}
TARGETS = {"ja-lines": 0.01, "ja-words": 0.05}
DEFAULT_TARGET = 0.05


def missed_target(key, row, identical=IDENTICAL, targets=TARGETS):
    if key in identical:
        return None if row.identical else "not byte for byte the Windows output"
    limit = targets.get(key, DEFAULT_TARGET)
    if row.other_way > limit:
        return f"{row.other_way:.4f}% of pairs ordered the other way (at most {limit}%)"
    return None


def percent(value):
    """Enough digits to show how far from 0% or 100% the figure is."""
    if value in (0, 100):
        return f"{value:.0f}%"
    decimals = max(1, 2 - math.floor(math.log10(min(value, 100 - value))))
    return f"{value:.{decimals}f}".rstrip("0").rstrip(".") + "%"


def main(languages=LANGUAGES, doc=__doc__, sample=None, identical=IDENTICAL, targets=TARGETS):
    """Measures the languages named on the command line out of `languages`; the real
    text check runs it over its own corpora, with its own sample size and targets."""
    LANGUAGES = languages  # noqa: N806 (the table the arguments name)
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    parser.add_argument("languages", nargs="*", metavar="LANGUAGE",
                        help="of " + ", ".join(LANGUAGES))
    parser.add_argument("--all", action="store_true", help="every configured language")
    parser.add_argument("--core", action="store_true",
                        help="the languages the test command measures")
    parser.add_argument("--sample", type=int, default=sample,
                        help="only the first N shuffled lines" +
                        (f" (default {sample})" if sample else ""))
    parser.add_argument("--examples", type=int, default=0,
                        help="also show up to N pairs Windows orders the other way")
    parser.add_argument("--linux", default=os.path.join(ROOT, "build/test/quorle"))
    parser.add_argument("--windows", default=wine.command("build/windows-test/quorle.exe"),
                        help="command line running the Windows build")
    parser.add_argument("--helper", default=wine.command("build/windows-test/windows_order.exe"),
                        help="command line running the helper")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--check", action="store_true",
                        help="fail unless each corpus meets its target (see TARGETS)")
    parser.add_argument("--keep", metavar="DIR",
                        help="leave the inputs and both outputs in DIR for study")
    args = parser.parse_args()

    keys = list(LANGUAGES) if args.all else [k for k in LANGUAGES if LANGUAGES[k].core] \
        if args.core else args.languages
    unknown = [k for k in keys if k not in LANGUAGES]
    if not keys or unknown:
        parser.error(f"name languages out of {', '.join(LANGUAGES)}, or --all or --core")
    ensure_packages([LANGUAGES[k] for k in keys])

    table = len(keys) > 1
    if table:
        print("| corpus | lines | same position | neighbouring pairs Windows orders the "
              "other way | byte-identical |")
        print("|---|---|---|---|---|")
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    with (contextlib.nullcontext(args.keep) if args.keep else
          tempfile.TemporaryDirectory(prefix="quorle-distance-")) as work, \
            concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(measure, k, LANGUAGES[k], args, work) for k in keys]
        future_keys = dict(zip(futures, keys))
        failed = False
        for future in futures:
            try:
                rows = future.result()
            except (RuntimeError, subprocess.CalledProcessError) as error:
                print(f"order_distance.py: {error}", file=sys.stderr)
                failed = True
                continue
            for r in rows:
                missed = (missed_target(future_keys[future], r, identical, targets)
                          if args.check else None)
                if missed:
                    failed = True
                    print(f"order_distance.py: {r.name}: {missed}", file=sys.stderr)
                cells = [r.name, f"{r.lines:,}", percent(r.same_position), percent(r.other_way),
                         "yes" if r.identical else "no"]
                print(("| " + " | ".join(cells) + " |") if table else ", ".join(cells), flush=True)
                print(f"  {r.name}: {r.seconds:.1f} s", file=sys.stderr)
                if r.examples:
                    print("".join(f"    {line}\n" for line in r.examples.splitlines()),
                          end="", file=sys.stderr)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
