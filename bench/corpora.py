#!/usr/bin/env python3
"""Writes the benchmark's input files, the same bytes on every run.

    bench/corpora.py OUT_DIR [--quick]

Latin corpora: the system word lists, lower-cased and deduplicated, repeated in
shuffled passes and given a random letter case per letter, so that the case-blind
comparison has real work to do and lines that differ only in case are common.
Japanese corpora: readings and candidates of the SKK dictionary, one word a line,
in Shift-JIS and in UTF-8 with the same lines in the same order. The degenerate
corpus: eight-digit lines that make the quicksort's partition split off one line
at every level, written by bench/DegenerateLines.cpp (built here with the system's
compiler, so that the arrangement is made by the same code the tests use), and
the same lines shuffled.

A file is rewritten only when its recipe changed: each one has a .stamp beside it.
"""
import hashlib
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

DICT = "/usr/share/dict"
LATIN_LISTS = {"en": "american-english", "fr": "french", "de": "ngerman"}
SKK_CANDIDATES = ["/usr/share/skk/SKK-JISYO.L", "/usr/share/skk/SKK-JISYO"]
SEED = 20240601
CHUNK = 500_000  # lines per worker task; part of the recipe, since it fixes the seeds

FULL = {"latin": 1_000_000, "ja": 1_000_000, "skk_passes": 6,
        "growth": [100_000, 300_000, 1_000_000, 3_000_000, 10_000_000]}
QUICK = {"latin": 100_000, "ja": 100_000, "skk_passes": 1,
         "growth": [10_000, 30_000, 100_000, 300_000, 1_000_000]}
# Small inputs, the common job of a filter: the same files in both modes.
SMALL = [10_000, 30_000]
THREE_LINES = "pear\nApple\napple\n"
# The degenerate corpus, the same size in both modes: it is quick to sort.
DEGENERATE_LINES = 200_000
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEGENERATE_SOURCES = ["bench/DegenerateLines.cpp", "tests/support/DegenerateOrder.h"]

# Any change to this script invalidates every file it wrote.
with open(__file__, "rb") as _self:
    SCRIPT_DIGEST = hashlib.sha256(_self.read()).hexdigest()


def read_word_list(name):
    with open(os.path.join(DICT, name), encoding="utf-8") as f:
        words = {line.rstrip("\n").lower() for line in f}
    words.discard("")
    return sorted(words)


def skk_entries():
    """The SKK dictionary's entry lines, decoded, its comments left out."""
    path = next((p for p in SKK_CANDIDATES if os.path.exists(p)), None)
    if path is None:
        sys.exit("corpora.py: no SKK dictionary in /usr/share/skk (package skkdic)")
    text = subprocess.run(["iconv", "-f", "EUC-JP", "-t", "UTF-8", path], check=True,
                          capture_output=True).stdout.decode("utf-8")
    return [line for line in text.splitlines() if line and not line.startswith(";")]


def shift_jis_only(texts):
    """Only what the Shift-JIS code page can carry, so both files hold the same lines."""
    kept = []
    for text in texts:
        try:
            text.encode("cp932")
        except UnicodeEncodeError:
            continue
        kept.append(text)
    return kept


def skk_words():
    words = set()
    for line in skk_entries():
        if " /" not in line:
            continue
        reading, rest = line.split(" /", 1)
        # An entry whose reading ends in a Latin letter marks an inflected stem.
        if len(reading) > 1 and reading[-1].isascii() and not reading.isascii():
            reading = reading[:-1]
        words.add(reading)
        for candidate in rest.split("/"):
            candidate = candidate.split(";", 1)[0]
            if candidate and not candidate.startswith("("):  # skip Lisp forms
                words.add(candidate)
    return shift_jis_only(sorted(words))


def skk_lines():
    """The dictionary's entry lines, as they stand, that Shift-JIS can carry."""
    return shift_jis_only(skk_entries())


def pass_order(count, name, number):
    order = list(range(count))
    random.Random(f"{SEED}/{name}/pass{number}").shuffle(order)
    return order


def mixed_case(word, rng):
    bits = rng.getrandbits(len(word))
    out = []
    for k, c in enumerate(word):
        if (bits >> k) & 1:
            up = c.upper()
            c = up if len(up) == 1 else c  # keep ß and the like as they are
        out.append(c)
    return "".join(out)


def chunk_lines(words, name, start, stop, mix_case):
    """Lines start..stop-1 of the corpus: shuffled passes over the word list."""
    rng = random.Random(f"{SEED}/{name}/case{start}")
    lines = []
    n = len(words)
    pos = start
    while pos < stop:
        number, offset = divmod(pos, n)
        order = pass_order(n, name, number)
        take = min(stop - pos, n - offset)
        for i in order[offset:offset + take]:
            w = words[i]
            lines.append(mixed_case(w, rng) if mix_case else w)
        pos += take
    return lines


def build_chunk(args):
    words, name, start, stop, mix_case, encodings = args
    text = "\n".join(chunk_lines(words, name, start, stop, mix_case)) + "\n"
    return [text.encode(e) for e in encodings]


def write_corpus(pool, out_dir, name, words, count, mix_case, outputs):
    """outputs: list of (file name, encoding); all get the same lines."""
    recipe = hashlib.sha256(repr((SCRIPT_DIGEST, count, mix_case, outputs, len(words),
                                  words[:50], words[-50:])).encode()).hexdigest()
    paths = [os.path.join(out_dir, f) for f, _ in outputs]
    stamps = [p + ".stamp" for p in paths]
    if all(os.path.exists(p) and os.path.exists(s) and open(s).read() == recipe
           for p, s in zip(paths, stamps)):
        print(f"  {', '.join(f for f, _ in outputs)}: up to date")
        return
    tasks = [(words, name, s, min(s + CHUNK, count), mix_case, [e for _, e in outputs])
             for s in range(0, count, CHUNK)]
    files = [open(p + ".part", "wb") for p in paths]
    for parts in pool.map(build_chunk, tasks):
        for f, data in zip(files, parts):
            f.write(data)
    for f, p, s in zip(files, paths, stamps):
        f.close()
        os.replace(p + ".part", p)
        with open(s, "w") as st:
            st.write(recipe)
    print(f"  {', '.join(f for f, _ in outputs)}: {count} lines from {len(words)} words")


def write_degenerate(out_dir, count):
    """degenerate-N.txt, and shuffled-N.txt with the same lines in a random order."""
    digest = hashlib.sha256(SCRIPT_DIGEST.encode())
    for source in DEGENERATE_SOURCES:
        with open(os.path.join(ROOT, source), "rb") as f:
            digest.update(f.read())
    recipe = hashlib.sha256(repr((digest.hexdigest(), count)).encode()).hexdigest()
    names = [f"degenerate-{label(count)}.txt", f"shuffled-{label(count)}.txt"]
    paths = [os.path.join(out_dir, name) for name in names]
    if all(os.path.exists(p) and os.path.exists(p + ".stamp") and open(p + ".stamp").read() == recipe
           for p in paths):
        print(f"  {', '.join(names)}: up to date")
        return
    with tempfile.TemporaryDirectory() as build:
        tool = os.path.join(build, "DegenerateLines")
        subprocess.run(["c++", "-O2", "-std=c++20", "-I", ROOT,
                        os.path.join(ROOT, DEGENERATE_SOURCES[0]), "-o", tool], check=True)
        text = subprocess.run([tool, str(count)], check=True, capture_output=True).stdout
    lines = text.splitlines(keepends=True)
    random.Random(f"{SEED}/shuffled").shuffle(lines)
    for path, data in zip(paths, (text, b"".join(lines))):
        with open(path + ".part", "wb") as f:
            f.write(data)
        os.replace(path + ".part", path)
        with open(path + ".stamp", "w") as st:
            st.write(recipe)
    print(f"  {', '.join(names)}: {count} lines")


def label(count):
    if count % 1_000_000 == 0:
        return f"{count // 1_000_000}M"
    return f"{count // 1000}k"


def main():
    args = sys.argv[1:]
    quick = "--quick" in args
    args = [a for a in args if a != "--quick"]
    if len(args) != 1:
        sys.exit("usage: corpora.py OUT_DIR [--quick]")
    out_dir = args[0]
    os.makedirs(out_dir, exist_ok=True)
    sizes = QUICK if quick else FULL

    latin = {code: read_word_list(f) for code, f in LATIN_LISTS.items()}
    union = sorted(set().union(*latin.values()))
    japanese = skk_words()

    with ProcessPoolExecutor(max_workers=os.cpu_count()) as pool:
        for code, words in latin.items():
            n = sizes["latin"]
            write_corpus(pool, out_dir, code, words, n, True, [(f"{code}-{label(n)}.txt", "utf-8")])
        n = sizes["ja"]
        write_corpus(pool, out_dir, "ja", japanese, n, False,
                     [(f"ja-sjis-{label(n)}.txt", "cp932"), (f"ja-utf8-{label(n)}.txt", "utf-8")])
        for n in sizes["growth"]:
            write_corpus(pool, out_dir, f"words{n}", union, n, True, [(f"words-{label(n)}.txt", "utf-8")])
        for n in SMALL:
            write_corpus(pool, out_dir, f"small{n}", union, n, True, [(f"small-{label(n)}.txt", "utf-8")])
        lines = skk_lines()
        passes = sizes["skk_passes"]
        write_corpus(pool, out_dir, "skk", lines, passes * len(lines), False,
                     [(f"skk-x{passes}.txt", "cp932")])
    write_degenerate(out_dir, DEGENERATE_LINES)
    with open(os.path.join(out_dir, "three.txt"), "w") as f:
        f.write(THREE_LINES)


if __name__ == "__main__":
    main()
