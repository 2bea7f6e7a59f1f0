#!/usr/bin/env python3
"""Derives the Linux build's collation data from the Windows order.

    tools/collation/derive_rules.py [--probe COMMAND] [--locales fr-FR,de-DE,...]
                                    [--collation-probe build/test/quorle_collation_probe]
                                    [--out platform/IcuText/generated/CollationRules.cpp]

The Windows build orders lines with CompareStringA(NORM_IGNORECASE); the Linux
build makes ICU sort keys that must order the same way. This script asks the
Windows collation (the windows_order helper, under Wine) for the sort key of every
character of the Windows ANSI code pages, in the default table and in each locale,
and writes what the Linux build needs to agree with it:

- ICU tailoring rules: the default table's order where it differs from ICU's root
  order, and for each locale what still differs once ICU's own tailoring for that
  locale is applied on top (under the Chinese and Korean locales the ideographs'
  order too, asked of Windows for every ideograph of the Basic Multilingual Plane);
- the characters word sort weighs only as a last tie-break (hyphen, apostrophe,
  control characters), with their weights;
- the characters whose place in that tie-break counts other than one (expansions,
  marks), and the characters case folding must leave alone;
- the symbols weighed as one primary with an accent of their own, each with the
  character the key maker hands ICU in its place (`own_accents`).

It checks its result: every neighbouring pair of characters must compare in ICU,
with the rules, as in Windows, and so must the strings a pair of characters cannot
show out of place (a compatibility character against the letters it spells, each
case variant of a contraction; `string_probes`). What it cannot make agree it
reports. The output is
committed; run this again only when the repertoire, the locales or ICU change.
With --locales, only the locales named are derived again; the others keep the
entries the collation probe's build has (so build the test preset first).

Needs Wine with the Windows build (`cmake --preset windows-test` and its build)
python3-icu (Debian's package, the same ICU as the Linux build), and the Linux
build's collation probe, which says what the key maker hands ICU and how it
composes its rules.
"""
import argparse
import bisect
import concurrent.futures
import itertools
import os
import re
import subprocess
import sys
import tempfile
import threading
from itertools import groupby

import icu

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DEFAULT_PROBE = (os.path.join(ROOT, "scripts", "wine-run.sh") + " " +
                 os.path.join(ROOT, "build", "windows-test", "windows_order.exe"))
DEFAULT_COLLATION_PROBE = os.path.join(ROOT, "build", "test", "quorle_collation_probe")
DEFAULT_LOCALE = "en-US"  # the default table, with no exceptions of its own
OUTPUT = "platform/IcuText/generated/CollationRules.cpp"  # where the table goes, from the root
HEADER = "IcuText/CollationRules.h"  # what declares it

# ---------------------------------------------------------------- the repertoire

SINGLE_BYTE_CODE_PAGES = ["cp874", "cp1250", "cp1251", "cp1252", "cp1253", "cp1254",
                          "cp1255", "cp1256", "cp1257", "cp1258"]


def double_byte(code_page, leads, trails):
    for lead in leads:
        for trail in trails:
            try:
                c = bytes([lead, trail]).decode(code_page)
            except UnicodeDecodeError:
                continue
            if len(c) == 1:
                yield c


# Ideographs that the Japanese code page keeps among its symbols (仝 〆 〇 ...):
# weighed as symbols, unlike the ideographs of its kanji rows.
SYMBOL_IDEOGRAPHS = {c for c in (bytes([0x81, t]).decode("cp932", "replace")
                                 for t in range(0x40, 0xFD) if t != 0x7F) if len(c) == 1}


# The code pages whose locales order the ideographs their own way, each chained by
# ideograph_rules (932's kanji have the chain of IcuText/Rules.cpp).
IDEOGRAPHIC_CODE_PAGES = (936, 949, 950)


def code_page_extras(code_page):
    """The characters of a Chinese or Korean code page but its ideographs and its
    private use area, which only the locales of that code page meet (the repertoire
    leaves them out): the Chinese symbol rows (the small and vertical forms, the
    parenthesized ideographs...), the Hangul syllables of the Korean extension rows."""
    if code_page not in IDEOGRAPHIC_CODE_PAGES:
        return []
    trails = [t for t in range(0x40, 0xFF) if t != 0x7F]
    return [c for c in double_byte("cp%d" % code_page, range(0x81, 0xFF), trails)
            if not CPP.is_(c, "ideograph") and not 0xE000 <= ord(c) <= 0xF8FF]


def repertoire():
    """Every character the Windows build can meet in an ANSI code page, but the
    ideographs (ordered by ICU's tailoring, with the chain IcuText/Rules.cpp adds
    under ja-JP and those ideograph_rules derives under the Chinese and Korean
    locales) and the rows only a Chinese or Korean code page has (code_page_extras)."""
    seen = {}
    for c in [chr(o) for o in range(1, 0x20) if o not in (10, 13)] + [chr(0x7F)]:
        seen.setdefault(c)
    for c in [chr(o) for o in range(0x80, 0xA0)]:
        seen.setdefault(c)
    # The combining accents, and every accented Latin letter: the code page of
    # Vietnamese writes letters as a letter and accents, which ICU takes as the
    # letter written as one character, so those must be in Windows order too.
    for o in list(range(0x300, 0x370)) + list(range(0xC0, 0x250)) + list(range(0x1E00, 0x1F00)):
        seen.setdefault(chr(o))
    for page in SINGLE_BYTE_CODE_PAGES:
        for b in range(0x20, 0x100):
            try:
                seen.setdefault(bytes([b]).decode(page))
            except UnicodeDecodeError:
                pass
    sjis_leads = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
    sjis_trails = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))
    for c in double_byte("cp932", sjis_leads, sjis_trails):
        if (not CPP.is_(c, "ideograph") or c in SYMBOL_IDEOGRAPHS) and not 0xE000 <= ord(c) <= 0xF8FF:
            seen.setdefault(c)
    for b in range(0xA1, 0xE0):
        seen.setdefault(bytes([b]).decode("cp932"))
    # The Korean code page: its symbol, letter and jamo rows, and its Hangul syllables
    # (its hanja rows are ideographs).
    for c in double_byte("cp949", range(0xA1, 0xC9), range(0xA1, 0xFF)):
        if not CPP.is_(c, "ideograph") and not 0xE000 <= ord(c) <= 0xF8FF:
            seen.setdefault(c)
    return [c for c in seen if c not in "\n\r"]


# ---------------------------------------------------------------- Windows keys

def probe_keys(probe, locale, strings):
    """The Windows sort keys of `strings` under `locale` (a Windows name such as
    fr-FR), as bytes."""
    with tempfile.NamedTemporaryFile("wb", suffix=".txt", delete=False) as f:
        f.write("".join(s + "\n" for s in strings).encode("utf-8"))
        path = f.name
    try:
        env = dict(os.environ, LC_ALL=locale.replace("-", "_") + ".UTF-8")
        for attempt in range(3):  # Wine now and then fails to start under load
            run = subprocess.run(probe.split() + ["keysw", path], env=env, capture_output=True)
            if run.returncode == 0:
                break
        else:
            sys.exit("derive_rules: the probe failed under %s: %s" % (locale, run.stderr[-400:]))
        out = run.stdout.decode("ascii")
    finally:
        os.unlink(path)
    keys = [bytes.fromhex(line.strip()) for line in out.splitlines()]
    if len(keys) != len(strings):
        sys.exit("derive_rules: the probe answered %d keys for %d lines" % (len(keys), len(strings)))
    return keys


def probe_locale(probe, locale):
    """The locale Wine takes for `locale`, and its ANSI code page."""
    env = dict(os.environ, LC_ALL=locale.replace("-", "_") + ".UTF-8")
    out = subprocess.run(probe.split() + ["locale"], env=env, check=True,
                         capture_output=True).stdout.decode("ascii", "replace").split()
    return out[out.index("user") + 1], int(out[out.index("ansi") + 1])


def code_page_form(text, code_page):
    """The text as a code page writes it: composed as far as the code page has the
    composed letters (the Vietnamese code page writes ắ as ă and a combining acute);
    None when it cannot write it at all."""
    nfd, nfc = icu.Normalizer2.getNFDInstance(), icu.Normalizer2.getNFCInstance()
    form = ""
    for c in nfd.normalize(text):
        joined = nfc.normalize(form[-1:] + c) if form else c
        try:
            if len(joined) == 1 and form:
                joined.encode("cp%d" % code_page)
                form = form[:-1] + joined
                continue
        except UnicodeEncodeError:
            pass
        form += c
    try:
        form.encode("cp%d" % code_page)
    except (UnicodeEncodeError, LookupError):
        return None
    return form


def in_code_page(chars, code_page):
    """The characters a code page can write, as themselves or as a letter and
    accents."""
    return [c for c in chars if ord(c) < 0x20 or code_page_form(c, code_page) is not None]


def sections(key):
    """primary, diacritic, case, extra, special: the five parts of a Windows key."""
    parts = key[:-1].split(b"\x01", 4)
    return parts + [b""] * (5 - len(parts))


# ---------------------------------------------------------------- the Linux side
#
# What the Linux key maker does to a line before ICU sees it, and how it composes
# its rules, asked of the C++ itself (quorle_collation_probe, built beside the
# program), which keeps one definition of each.

class CollationProbe:
    """One quorle_collation_probe kept open, asked a question a line. A text is
    weighed under the thread's locale (LOCALE.name, "" for the default table), as
    the locales are derived side by side."""

    ESCAPES = {"\\": "\\\\", "\t": "\\t", "\n": "\\n", "\r": "\\r"}
    UNESCAPES = {"t": "\t", "n": "\n", "r": "\r"}

    def __init__(self, path):
        if not os.access(path, os.X_OK):
            sys.exit("derive_rules: no collation probe at %s (build the test preset)" % path)
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        env=dict(os.environ, LC_ALL="C.UTF-8"))
        self.lock = threading.Lock()
        self.answers = {}

    def ask(self, *fields):
        if fields not in self.answers:
            self.ask_all([fields])
        return self.answers[fields]

    def ask_all(self, questions):
        """Asks many questions at once, each batch written before its answers are
        read, which saves a round trip a question; the answers go to the cache.
        (A batch is small enough to fit the pipes' buffers either way.)"""
        todo = [q for q in dict.fromkeys(questions) if q not in self.answers]
        with self.lock:
            for start in range(0, len(todo), 256):
                batch = todo[start:start + 256]
                self.process.stdin.write("".join(
                    "\t".join("".join(self.ESCAPES.get(c, c) for c in f) for f in fields) + "\n"
                    for fields in batch).encode("utf-8"))
                self.process.stdin.flush()
                for fields in batch:
                    answer = self.process.stdout.readline().decode("utf-8").rstrip("\n")
                    status, _, text = answer.partition("\t")
                    if status != "ok":
                        sys.exit("derive_rules: the collation probe cannot answer %r: %s" %
                                 (fields[:2], text))
                    self.answers[fields] = re.sub(
                        r"\\(.)", lambda m: self.UNESCAPES.get(m.group(1), m.group(1)), text)

    def icu(self, text):
        """What the key maker hands ICU for `text`, under the thread's locale (but
        for the symbols of own_accents, which the probe leaves as they are: the rules
        place the base as the character it is, whatever table the build holds)."""
        return self.ask("icu", getattr(LOCALE, "name", ""), text)

    def icu_all(self, texts):
        """Asks the key maker's text for each of `texts` at once (see ask_all)."""
        locale = getattr(LOCALE, "name", "")
        self.ask_all([("icu", locale, t) for t in texts])

    def is_(self, c, name):
        """Whether `c` is a character of the class `name` (ideograph, kana-variant,
        voiced-mark...: CharacterClasses.h)."""
        return len(c) == 1 and name in self.ask("class", "%X" % ord(c)).split()

    def fold(self, text, nofold):
        """The key maker's case folding, but for the characters of `nofold`."""
        return "".join(c if c in nofold else chr(int(self.ask("fold", "%X" % ord(c)), 16))
                       for c in text)

    def places(self, c):
        """What the key maker counts for a character the tables do not list."""
        return int(self.ask("places", "%X" % ord(c)), 16)

    def compose(self, name, icu_locale, backwards, default_rules, rules, reorder):
        """The rules of an order as the key maker composes them."""
        return self.ask("compose", name, icu_locale, "1" if backwards else "0", default_rules,
                        rules, reorder)

    def tailoring(self, icu_locale):
        """ICU's own tailoring of a locale, as the composition takes it."""
        return self.ask("tailoring", icu_locale)


CPP = None  # the probe, opened by main
LOCALE = threading.local()


def icu_key(collator_, text):
    return collator_.getSortKey(CPP.icu(text))


def joined_key(collator_, head, tail):
    """The key of two texts the key maker keeps apart by a grapheme joiner (which
    ICU ignores, but no contraction reaches over)."""
    return collator_.getSortKey(CPP.icu(head) + "\u034F" + CPP.icu(tail))


def primary_count(collator_, text):
    """How many primary weights ICU gives `text` (a collation element of a long
    primary continues the one before it)."""
    elements = collator_.createCollationElementIterator(CPP.icu(text))
    count = 0
    while True:
        e = elements.next()
        if e == icu.CollationElementIterator.NULLORDER:
            return count
        if icu.CollationElementIterator.primaryOrder(e) != 0 and (e & 0xC0) != 0xC0:
            count += 1


# The general categories of combining marks.
COMBINING = (icu.UCharCategory.NON_SPACING_MARK, icu.UCharCategory.ENCLOSING_MARK,
             icu.UCharCategory.COMBINING_SPACING_MARK)


def is_hangul_syllable(c):
    return len(c) == 1 and 0xAC00 <= ord(c) <= 0xD7A3


def quote(text):
    return "'" + text.replace("'", "''") + "'"


def collator(rules):
    c = icu.RuleBasedCollator(rules) if rules else icu.Collator.createInstance(icu.Locale("root"))
    c.setStrength(icu.Collator.TERTIARY)
    return c


# ---------------------------------------------------------------- deriving

class Table:
    """One Windows table over the repertoire, split into what ICU orders and what
    the key maker weighs itself."""

    def __init__(self, chars, keys):
        self.special = {}     # character -> 2-byte weight
        self.units = {}       # character -> count of primary weights, where not 1
        self.regular = {}     # character -> (primary, diacritic, case)
        self.diacritic_only = {}
        self.marks = set()    # characters weighed as what comes before them
        self.ignored = set()  # characters weighed not at all
        for c, key in zip(chars, keys):
            p, d, k, _, s = sections(key)
            if not p and s:
                self.special[c] = s[2:4]
                continue
            if not (p or d or k or s):
                self.ignored.add(c)
            if p == b"\xff\xff":  # iteration and length marks: weighed in context
                self.marks.add(c)
                continue
            if (CPP.is_(c, "ideograph") and c not in SYMBOL_IDEOGRAPHS) or p.startswith(b"\xfd\xff"):
                continue
            if len(p) // 2 != CPP.places(c):
                self.units[c] = len(p) // 2
            if not p:
                if d:
                    self.diacritic_only[c] = (p, d, k)
                continue
            self.regular[c] = (p, d, k)


def windows_relation(a, b):
    if a[0] != b[0]:
        return "<"
    if a[1] != b[1]:
        return "<<"
    if a[2] != b[2]:
        return "<<<"
    return "="


def icu_relation(ka, kb):
    if ka > kb:
        return ">"
    la, lb = ka.split(b"\x01"), kb.split(b"\x01")
    for level, relation in ((0, "<"), (1, "<<"), (2, "<<<")):
        if la[level] != lb[level]:
            return relation
    return "="


def target(table, nofold):
    """The folded single characters in Windows order, and the expansions."""
    folded = {}
    for c, w in table.regular.items():
        if CPP.is_(c, "kana-variant"):
            continue
        f = CPP.fold(c, nofold)
        folded.setdefault(f, w)
    single = {c: w for c, w in folded.items() if len(w[0]) == 2}
    expansions = {c: w for c, w in folded.items() if len(w[0]) > 2}
    order = sorted(single, key=lambda c: (single[c], [ord(x) for x in c]))
    return order, single, expansions


def keep_in_place(groups, reps, expanded=frozenset()):
    """The longest run of primary groups, in Windows order, that ICU already has in
    the same order; every other group is moved by a rule. The groups `expanded` ICU
    weighs as several primaries (™ as t m, ⑩ as 1 0), where Windows gives one: in
    place among the single characters, they still sort among the strings their
    expansion starts with (™ before tz, ⑩ before 2), so they always move."""
    tails, tail_reps, previous = [], [], [-1] * len(groups)
    seen = set()
    for i in range(len(groups)):
        if reps[i] in seen or i in expanded:  # sharing an earlier group's primary: must move
            continue
        seen.add(reps[i])
        j = bisect.bisect_left(tail_reps, reps[i])
        if j == len(tails):
            tails.append(i)
            tail_reps.append(reps[i])
        else:
            tails[j] = i
            tail_reps[j] = reps[i]
        previous[i] = tails[j - 1] if j > 0 else -1
    kept = set()
    i = tails[-1] if tails else -1
    while i != -1:
        kept.add(i)
        i = previous[i]
    return kept


def script_order(table):
    """The scripts of the repertoire in the order Windows gives them, as an ICU
    reorder option: the first byte of a primary weight names its script."""
    first = {}
    for c, (p, _, _) in table.regular.items():
        code = icu.Script.getScript(c).getShortName()
        if code in ("Zyyy", "Zinh", "Zzzz") or not icu.Char.isalpha(c) or CPP.is_(c, "ideograph"):
            continue
        code = "Kana" if code == "Hira" else code  # one group for ICU
        first[code] = min(first.get(code, 255), p[0])
    scripts = sorted(first, key=lambda code: (first[code], code))
    return "[reorder " + " ".join(scripts + ["Hani"]) + "]"  # ideographs come last


def single_rules(order, single, base, marks):
    """Rules that put the characters of `order` in Windows order over the collation
    `base`: groups of one primary weight moved where ICU has them elsewhere, and the
    members of a group placed where ICU places them otherwise. `marks` gives the
    Windows weights of the combining accents, which `base` already orders."""
    primary = icu.RuleBasedCollator(base) if base else icu.Collator.createInstance(icu.Locale("root"))
    primary.setStrength(icu.Collator.PRIMARY)
    full = collator(base)
    ip = {c: icu_key(primary, c) for c in order}
    ik = {c: icu_key(full, c) for c in order}
    groups = [list(g) for _, g in groupby(order, key=lambda c: single[c][0])]
    reps = [ip[g[0]] for g in groups]
    owners = {}
    for gi, g in enumerate(groups):
        for c in g:
            owners.setdefault(ip[c], set()).add(gi)
    # Hangul syllables are jamo sequences to ICU, whose order is the syllables'.
    expanded = {gi for gi, g in enumerate(groups)
                if not is_hangul_syllable(g[0]) and primary_count(full, g[0]) > 1}
    kept = keep_in_place(groups, reps, expanded)
    rules = []
    for gi, g in enumerate(groups):
        members_agree = all(ip[c] == reps[gi] for c in g) and len(owners[reps[gi]]) == 1
        inside_agrees = all(
            icu_relation(ik[g[k]], ik[g[k + 1]]) == windows_relation(single[g[k]], single[g[k + 1]])
            for k in range(len(g) - 1))
        if gi in kept and (len(g) == 1 or (members_agree and inside_agrees)):
            continue
        if gi not in kept:
            if gi == 0:  # first of all: before the first group left in place
                rules.append("&[before 1]" + quote(groups[min(kept)][0]) + "<" + quote(g[0]))
            else:
                rules.append("&" + quote(groups[gi - 1][-1]) + "<" + quote(g[0]))
        rules += member_rules(g, single, ip, marks, full)
    return rules


def member_rules(group, single, ip, marks, full):
    """The members of a group after its first, the plain letter. Windows adds an
    accent's weight to its letter's, and ICU weighs a letter and its accents as the
    letter and then the accents, which the accents' rules put in Windows order: so an
    accented letter that is its letter and accents needs no rule, unless ICU's
    tailoring places it of its own (the Lithuanian ų right after u, before ū), as
    `full`, the collation the rules go over, tells. Tailoring one would make every
    plain letter start a contraction, which slows every key. The other members (ª, ø, the full-width forms) are placed among the accented ones as
    their own weight says, as the letter followed by the accent they come after."""
    head = group[0]
    # The accents of the head's own script (those of the Latin, Greek and Cyrillic
    # letters are the inherited combining diacritical marks).
    script = icu.Script.getScript(head[0]).getShortName()
    script = "Zinh" if script in ("Latn", "Grek", "Cyrl") else script
    # Only marks ICU weighs as accents too can say where a member goes: Windows
    # weighs the modifier letter low macron ˍ as an accent alone, which ICU gives a
    # primary weight (under zh-TW ˉ, * with an accent, went after it, apart from *).
    by_weight = sorted((w[1][0], m) for m, w in marks.items()
                       if len(w[1]) == 1 and mark_group(m) == script and
                       icu.Char.charType(m) in COMBINING)
    # (A mark's weight is what it gives a plain letter, whose own is 2.)
    head_weight = single[head][1][0] if len(single[head][1]) == 1 else 2

    head_spelled = CPP.icu(head)

    def follows_from_accents(c):
        spelled = CPP.icu(c)
        accents = spelled[len(head_spelled):]
        return (len(c) == 1 and spelled != c and spelled.startswith(head_spelled) and
                len(spelled) > len(head_spelled) and ip[c] == ip[head] and
                all(m in marks for m in accents) and
                full.getSortKey(spelled) == full.getSortKey(head_spelled + "\u034F" + accents) and
                # (and Windows weighs it as its accent weighs a plain letter: under cs-CZ
                # the dot of ż weighs less than on a)
                (len(accents) > 1 or head_weight != 2 or single[c][1] == marks[accents][1]))

    rules, previous, anchor = [], head, None
    for c in group[1:]:
        if follows_from_accents(c):
            previous = c
            continue
        diacritic = single[c][1]
        if len(diacritic) > 1:  # no single weight to place it by: after the one before
            rules.append("&" + quote(previous) + windows_relation(single[previous], single[c]) +
                         quote(c))
            previous = c
            continue
        weight = (diacritic[0] if diacritic else 2) - head_weight + 2
        lower = [(w, m) for w, m in by_weight if w <= weight]
        if weight == 2:
            at, relation = "&" + quote(head), "<<<" if single[c][2] != single[head][2] else "="
        elif lower:
            w, m = lower[-1]
            at = "&" + quote(head + "\u034F" + m)
            relation = "<<" if w < weight else ("<<<" if single[c][2] else "=")
        elif by_weight:
            at, relation = "&[before 2]" + quote(head + "\u034F" + by_weight[0][1]), "<<"
        else:
            at, relation = "&" + quote(head), "<<"
        if anchor is not None and anchor[0] == at:
            rules[-1] += windows_relation(single[anchor[1]], single[c]) + quote(c)
        else:
            rules.append(at + relation + quote(c))
        anchor = (at, c)
        previous = c
    return rules


def expansion_rules(single, expansions, windows_keys_of, base):
    """Characters that Windows weighs as a sequence (æ as a e, ß as s s), where ICU
    weighs them otherwise."""
    first = {}
    for c in sorted(single, key=lambda c: (single[c], [ord(x) for x in c])):
        first.setdefault(single[c][0], c)
    spelled = {}
    for c, w in expansions.items():
        units = [w[0][i:i + 2] for i in range(0, len(w[0]), 2)]
        if all(u in first for u in units):
            spelled[c] = "".join(first[u] for u in units)
    if not spelled:
        return []
    keys = windows_keys_of(list(spelled.values()))
    icu_collator = collator(base)
    rules = []
    for (c, text), key in zip(spelled.items(), keys):
        spelled_weights = tuple(sections(key)[:3])
        if spelled_weights[0] != expansions[c][0]:
            continue  # not the sequence it looks like: left to ICU
        before = expansions[c] < spelled_weights
        low, high = (c, text) if before else (text, c)
        relation = windows_relation(*sorted([spelled_weights, expansions[c]]))
        if icu_relation(icu_key(icu_collator, low), icu_key(icu_collator, high)) == relation:
            continue
        level = {"=": "", "<<": "[before 2]", "<<<": "[before 3]"}[relation]
        rules.append("&" + (level if before else "") + quote(text) + relation + quote(c))
    return rules


def mark_weights(probe, name, table):
    """The combining marks Windows weighs as accents, each with its weights: for the
    accents of the Latin letters, what each gives a plain letter (Windows weighs a
    Latin accent on its own otherwise than on a letter); for the other scripts' marks
    (Thai tone marks, Hebrew points, the Arabic vowel marks, which are of no script
    but inherit their letter's) their own. Marks that are another mark written
    otherwise (U+0340 for U+0300) are left out: tailoring one tailors the other."""
    nfd = icu.Normalizer2.getNFDInstance()
    weights = {m: w for m, w in table.diacritic_only.items()
               if not CPP.is_(m, "voiced-mark") and nfd.normalize(m) == m and
               not is_latin_accent(m)}
    latin = [chr(o) for o in range(0x300, 0x370) if nfd.normalize(chr(o)) == chr(o) and
             icu.Char.charType(chr(o)) == icu.UCharCategory.NON_SPACING_MARK]
    keys = probe_keys(probe, name, ["a"] + ["a" + m for m in latin])
    plain = sections(keys[0])[0]
    # Only the accents that leave the letter's primary weight as it is.
    weights.update({m: tuple(sections(k)[:3]) for m, k in zip(latin, keys[1:])
                    if sections(k)[0] == plain})
    return weights


def is_latin_accent(mark):
    """One of the combining diacritical marks, which Windows weighs by what they give
    a letter."""
    return 0x300 <= ord(mark) < 0x370


def mark_base(mark):
    return "a" if is_latin_accent(mark) else ""


def mark_group(mark):
    """The marks ordered in one chain: those of a script; the inherited ones outside
    the Latin accents by their block (the Arabic vowel marks)."""
    script = icu.Script.getScript(mark).getShortName()
    return script if script != "Zinh" or is_latin_accent(mark) else "Zinh-%X" % (ord(mark) >> 8)


def diacritic_rules(weights, base):
    """The marks in Windows order where ICU orders them otherwise: one chain for the
    marks of each script, since ICU has room for only so many between two of its
    own accents."""
    by_script = {}
    for m in weights:
        by_script.setdefault(mark_group(m), []).append(m)
    c = collator(base)
    rules = []
    for script in sorted(by_script):
        order = sorted(by_script[script], key=lambda m: (weights[m], ord(m)))
        keys = {m: c.getSortKey(mark_base(m) + m) for m in order}
        if all(icu_relation(keys[a], keys[b]) == windows_relation(weights[a], weights[b])
               for a, b in zip(order, order[1:])):
            continue
        rule = "&" + quote(order[0])
        for a, b in zip(order, order[1:]):
            rule += windows_relation(weights[a], weights[b]) + quote(b)
        rules.append(rule)
    return rules


def lowering_marks(probe, name, table, rules):
    """Marks that give their letter less weight than none (the Thai thanthakhat,
    which silences its consonant, or the vowel sign it follows): ICU can only add a
    mark's weight, so each such letter and mark is placed before the letter."""
    marks = [m for m in table.diacritic_only if not CPP.is_(m, "voiced-mark")]
    pairs = [b + m for m in marks for b, w in table.regular.items()
             if len(b) == 1 and len(w[0]) == 2 and icu.Char.isUAlphabetic(b) and
             icu.Script.getScript(b).getShortName() == icu.Script.getScript(m).getShortName()]
    if not pairs:
        return []
    c = collator(rules)
    out = []
    for pair, key in zip(pairs, probe_keys(probe, name, pairs)):
        p, d, k, _, _ = sections(key)
        base = table.regular[pair[0]]
        if p == base[0] and (d, k) < base[1:] and icu_key(c, pair) > icu_key(c, pair[0]):
            out.append("&[before 2]" + quote(pair[0]) + "<<" + quote(pair))
    return out


def mark_apart_rules(probe, name, table, rules):
    """A mark and a letter after it that ICU takes as one where Windows weighs the
    letter with the mark as an accent (Thai nikhahit and sara aa, which ICU reads as
    sara am): parted by the grapheme joiner."""
    c = collator(rules)
    # The marks of a script of their own: the inherited ones only move past each
    # other in ICU's canonical order, which the joiner changes too.
    marks = [m for m in table.diacritic_only if not CPP.is_(m, "voiced-mark") and
             icu.Script.getScript(m).getShortName() not in ("Zinh", "Zyyy")]
    pairs = [m + x for m in marks for x, w in table.regular.items()
             if len(x) == 1 and len(w[0]) == 2 and icu.Char.isUAlphabetic(x) and
             icu.Script.getScript(x).getShortName() == icu.Script.getScript(m).getShortName()]
    # (A pair that canonical order turns around, a tone mark and a vowel below, is
    # no contraction: the joiner only keeps it from turning.) Each pair is asked after
    # a letter: the key maker sums marks that stand first in a line (kLoneMarks) and
    # hands ICU a stand-in for them after the letter, never the pair.
    nfd = icu.Normalizer2.getNFDInstance()
    CPP.icu_all([x[1] + x for x in pairs] + [x[1] + x[0] for x in pairs] + [x[1] for x in pairs])
    pairs = [x for x in pairs if nfd.normalize(x) == x and
             icu_key(c, x[1] + x) != joined_key(c, x[1] + x[0], x[1])]
    if not pairs:
        return []
    return ["&" + quote(x[0] + "\u034F" + x[1]) + "=" + quote(x)
            for x, key in zip(pairs, probe_keys(probe, name, pairs))
            if sections(key)[0] == table.regular[x[1]][0]]


def spacing_mark_rules(probe, name, table, rules):
    """Characters Windows weighs as accents alone, exactly as one of the combining
    marks, where ICU gives them a letter's weight (the modifier letter low macron ˍ
    of code page 950, which Windows weighs as the combining macron below): each is
    made equal to its mark. Returns the rules, and those it could not pair."""
    c = collator(rules)
    spacing = sorted(m for m in table.diacritic_only
                     if icu.Char.charType(m) not in COMBINING and primary_count(c, m) > 0)
    if not spacing:
        return [], []
    nfd = icu.Normalizer2.getNFDInstance()
    marks = [chr(o) for o in range(0x300, 0x370)
             if nfd.normalize(chr(o)) == chr(o) and primary_count(c, chr(o)) == 0]
    keys = probe_keys(probe, name, spacing + marks)
    by_key = {}
    for m, k in zip(marks, keys[len(spacing):]):
        by_key.setdefault(k, m)
    out, unpaired = [], []
    for m, k in zip(spacing, keys):
        if k in by_key:
            out.append("&" + quote(by_key[k]) + "=" + quote(m))
        else:
            unpaired.append("%s %s: an accent alone in Windows, a letter in ICU" % (
                m, code_points(m)))
    return out, unpaired


def windows_pairs(probe, name, table):
    """Pairs of a letter and another character, and those of them Windows weighs
    otherwise than as the two characters (Hungarian cs, Danish aa); those it weighs
    as one join the characters to be tailored."""
    letters = sorted(c for c, w in table.regular.items()
                     if len(c) == 1 and len(w[0]) == 2 and icu.Char.isalpha(c) and
                     CPP.fold(c, set()) == c and not CPP.is_(c, "kana-variant") and not CPP.is_(c, "ideograph") and
                     in_code_page([c], 1252 if c < "\u0100" else 1250) + in_code_page([c], 1251) +
                     in_code_page([c], 1253) + in_code_page([c], 1254) + in_code_page([c], 1257))
    if len(letters) > 300:  # the ideographic code pages: none to speak of
        return [], {}
    followers = sorted(c for c, w in table.regular.items()
                       if len(c) == 1 and len(w[0]) == 2 and CPP.fold(c, set()) == c and
                       not CPP.is_(c, "kana-variant") and not CPP.is_(c, "ideograph"))
    pairs = [x + y for x in letters for y in followers]
    windows = {}
    for pair, key in zip(pairs, probe_keys(probe, name, pairs)):
        p, d, k, _, _ = sections(key)
        if p != table.regular[pair[0]][0] + table.regular[pair[1]][0]:
            windows[pair] = (p, d, k)
    others = sorted(x for x, w in windows.items() if len(w[0]) != 2)
    if others:
        print("%s: Windows weighs these pairs otherwise: %s" % (name, " ".join(others[:40])),
              file=sys.stderr)
    return pairs, windows


def root_suppressions(rules, pairs, windows):
    """The option that takes out of ICU's root the contractions Windows does not
    have (the Catalan l·, which ICU reads as one letter after any l), where taking
    them out changes nothing else: cheaper than rules that part the pair again, which
    would make every l start a contraction."""
    base = collator(rules)
    CPP.icu_all(pairs)
    joined = {x for x in pairs if icu_key(base, x) != joined_key(base, x[0], x[1])}
    suppressed = ""
    for pair in sorted(joined - set(windows)):
        for c in (pair[1], pair[0]):
            candidate = "".join(sorted(set(suppressed + c)))
            trial = collator("[suppressContractions [%s]]\n" % "".join(
                "\\u%04X" % ord(x) for x in candidate) + rules)
            now = {x for x in pairs if icu_key(trial, x) != joined_key(trial, x[0], x[1])}
            if pair not in now and now <= joined and (joined & set(windows)) <= now:
                suppressed = candidate
                break
    return ("[suppressContractions [%s]]" % "".join("\\u%04X" % ord(c) for c in suppressed)
            if suppressed else "")


def marked_contractions(probe, name, code_page, windows):
    """Pairs the code page can write only as a letter, a letter and a mark (the
    Vietnamese code page writes gì as g i and a grave, but gí with its í): Windows
    weighs those as the pair it takes as one with the mark's weight added, in an
    order of the marks of its own (on gi: hook, tilde, dot below, acute, grave).
    Returns the rules that put them there, and the pairs, which are then not to
    be parted."""
    nfc = icu.Normalizer2.getNFCInstance()
    marks = [chr(o) for o in range(0x300, 0x370) if in_code_page([chr(o)], code_page)]
    written = {}
    for x, w in windows.items():
        if len(x) != 2 or len(w[0]) != 2:
            continue
        for m in marks:
            letter = nfc.normalize(x[1] + m)
            if len(letter) == 1 and code_page_form(x[0] + letter, code_page) == x + m:
                written[x[0] + letter] = x
    if not written:
        return [], set()
    keys = probe_keys(probe, name, [code_page_form(c, code_page) for c in written])
    chains = {}
    for c, key in zip(written, keys):
        weights = tuple(sections(key)[:3])
        if weights[0] == windows[written[c]][0]:
            chains.setdefault(written[c], []).append((weights, c))
    rules = []
    for x, members in sorted(chains.items()):
        members.sort()
        rule, previous = "&" + quote(x), windows[x]
        for weights, c in members:
            rule += windows_relation(previous, weights) + quote(c)
            previous = weights
        rules.append(rule)
    return rules, {c for members in chains.values() for _, c in members}


def apart_rules(probe, name, table, rules, pairs, windows, triples, joined=frozenset()):
    """Pairs that ICU takes as one where Windows does not (the Catalan l·, a Danish a
    before å, which ICU reads as aa and a ring) get the weights of their two
    characters apart, by way of the grapheme joiner, which stops ICU's contractions.
    `triples` are the contractions of three letters Windows has (windows_triples).
    These come last, as they copy weights that later rules could still change."""
    c = collator(rules)
    CPP.icu_all(pairs)
    by_icu = {x for x in pairs if icu_key(c, x) != joined_key(c, x[0], x[1])}
    out = ["&" + quote(x[0] + "\u034F" + x[1]) + "=" + quote(x)
           for x in sorted(by_icu - set(windows) - joined)]
    # A letter before or after a run either takes as one, a pair or three letters
    # (Hungarian nny and ddzs, which ICU reads as ny ny and dzs dzs): where Windows
    # reads them as a letter and a run, ICU is told so too.
    primary = {x: w[0] for x, w in table.regular.items() if len(x) == 1}
    primary.update({x: w[0] for x, w in windows.items()})
    primary.update({x: w[0] for x, w in triples.items()})
    letters = sorted({x[0] for x in pairs})
    runs = sorted(set(windows) & by_icu) + sorted(triples)
    longer = sorted({x + r for r in runs for x in letters} | {r + x for r in runs for x in letters})
    CPP.icu_all(longer)
    for text, key in zip(longer, probe_keys(probe, name, longer) if longer else []):
        p = sections(key)[0]
        for cut in range(1, len(text)):
            head, tail = text[:cut], text[cut:]
            if (head in primary and tail in primary and p == primary[head] + primary[tail] and
                    icu_key(c, text) != joined_key(c, head, tail)):
                out.append("&" + quote(head + "\u034F" + tail) + "=" + quote(text))
                break
    return out


# ---------------------------------------------------------------- ideographs


def ideographs():
    """The ideographs of the Basic Multilingual Plane, as the key maker's classes
    have them."""
    candidates = [chr(o) for o in range(0x3400, 0x10000) if not 0xD800 <= o < 0xE000]
    CPP.ask_all([("class", "%X" % ord(c)) for c in candidates])
    return [c for c in candidates if CPP.is_(c, "ideograph")]


def ideograph_order(probe, name, unweighed):
    """The ideographs Windows weighs under `name`, and the characters `unweighed`
    that it weighs by their code after all else, in its order, with their weights
    (primary, diacritic, case): the Chinese locales order the ideographs by reading
    or by strokes, the Korean one by reading, each its own way."""
    chars = ideographs() + [c for c in unweighed if not CPP.is_(c, "ideograph")]
    weights = {c: tuple(sections(k)[:3]) for c, k in zip(chars, probe_keys(probe, name, chars))}
    weighed = [c for c in chars if weights[c][0]]  # (those newer than Windows' tables weigh nothing)
    return sorted(weighed, key=lambda c: (weights[c], ord(c))), weights


def star_chain(anchor, steps):
    """A rule that puts the characters of `steps` (relation, character) after
    `anchor` in turn, a run of one relation written as one starred list: a chain of
    thousands of ideographs stays a third the size."""
    rule = anchor
    for relation, run in groupby(steps, key=lambda s: s[0]):
        run = [c for _, c in run]
        literal = "".join(run)
        if len(run) > 1 and all(len(c) == 1 and (icu.Char.isalpha(c) or ord(c) >= 0x10000)
                                for c in run):
            rule += relation + "*" + literal
        else:
            rule += "".join(relation + quote(c) for c in run)
    return rule


def ideograph_rules(probe, name, base, unweighed, order, single):
    """Rules that put the ideographs in Windows order over the collation `base`,
    among the characters of `order` (the table's, in Windows order, with their
    weights in `single`), which `base` already orders: the longest run of them all
    that ICU has in that order stays, each of the others is chained after the one
    Windows puts before it (so the Bopomofo, which ICU puts after the ideographs,
    move before them). ICU is given what the key maker hands it (a compatibility
    ideograph weighed apart from its equivalent goes as a stand-in)."""
    full_order, weights = combined_order(probe, name, unweighed, order, single)
    CPP.icu_all(full_order)
    text = {c: CPP.icu(c) for c in full_order}
    primary = collator(base)
    primary.setStrength(icu.Collator.PRIMARY)
    full = collator(base)
    ip = {c: primary.getSortKey(text[c]) for c in full_order}
    ik = {c: full.getSortKey(text[c]) for c in full_order}
    groups = [list(g) for _, g in groupby(full_order, key=lambda c: weights[c][0])]
    reps = [ip[g[0]] for g in groups]
    # (ICU takes no reset on a stand-in, of the private use area, and a character it
    # weighs as several, ㈠ as ( 一 ), is out of place among the strings they start:
    # a group such a character heads always goes into a chain; its other members do
    # when ICU weighs them otherwise than the head. Hangul syllables are jamo
    # sequences to ICU, whose order is the syllables', and take no rule but resets.)
    moved = {gi for gi, g in enumerate(groups)
             if len(g[0]) == 1 and (text[g[0]] != g[0] or (primary_count(full, g[0]) > 1 and
                                                           not is_hangul_syllable(g[0])))}
    kept = keep_in_place(groups, reps, moved)
    chains = []  # [where it starts, its steps]
    last = None  # the chain the previous group went into, if it was moved
    for gi, g in enumerate(groups):
        inside = [windows_relation(weights[a], weights[b]) for a, b in zip(g, g[1:])]
        agrees = (all(ip[c] == reps[gi] for c in g) and
                  all(icu_relation(ik[a], ik[b]) == r for (a, b), r in zip(zip(g, g[1:]), inside)))
        if gi in kept:
            # A chain of moved groups before a Hangul syllable goes just before it:
            # after the syllable before them it would follow every syllable that one
            # starts (ICU weighs 다 as its jamo, and 닥 as 다 and one more).
            if last is not None and is_hangul_syllable(g[0]) and gi > 0:
                last[0] = "&[before 1]" + quote(text[g[0]])
            last = None
            if agrees:
                continue
            chains.append(["&" + quote(text[g[0]]), []])
        elif last is None:
            chains.append([("&" + quote(text[groups[gi - 1][-1]]) if gi else
                            "&[before 1]" + quote(text[groups[min(kept)][0]])),
                           [("<", text[g[0]])]])
            last = chains[-1]
        else:
            last[1].append(("<", text[g[0]]))
        chains[-1][1] += [(r, text[c]) for r, c in zip(inside, g[1:])]
    return [star_chain(anchor, s) for anchor, s in chains]


def ideograph_contractions(probe, name, rules):
    """Rules that part the runs of ideographs ICU's tailoring reads as one where a
    reading depends on the next (zh-CN's 藏文, 重庆, 沈阳): Windows weighs each
    ideograph alone. These come last, as they copy the ideographs' weights."""
    c = collator(rules)
    runs = sorted(s for s in c.getTailoredSet(icu.UnicodeSet())
                  if len(s) > 1 and CPP.is_(s[0], "ideograph"))
    if not runs:
        return []
    parts = sorted({x for s in runs for x in s})
    primary = dict(zip(parts, (sections(k)[0] for k in probe_keys(probe, name, parts))))
    CPP.icu_all(runs + parts)
    return ["&" + quote(s[0] + "\u034F" + s[1:]) + "=" + quote(s)
            for s, key in zip(runs, probe_keys(probe, name, runs))
            if sections(key)[0] == b"".join(primary[x] for x in s) and
            icu_key(c, s) != joined_key(c, s[0], s[1:])]


def combined_order(probe, name, unweighed, order, single):
    """The characters of `order` and the ideographs, in Windows order, with their
    weights."""
    ideographs_, weights = ideograph_order(probe, name, unweighed)
    weights = {**weights, **{c: single[c] for c in order}}
    chars = set(order) | set(ideographs_)
    return sorted(chars, key=lambda c: (weights[c], [ord(x) for x in c])), weights


def ideograph_mismatches(probe, name, rules, unweighed, order, single):
    """Neighbouring characters, the ideographs among them, that ICU with `rules`
    orders otherwise than Windows."""
    full_order, weights = combined_order(probe, name, unweighed, order, single)
    c = collator(rules)
    keys = {x: icu_key(c, x) for x in full_order}
    return ["%s %s %s %s: Windows %s, ICU %s" % (a, code_points(a), b, code_points(b), w, i)
            for a, b in zip(full_order, full_order[1:])
            for w, i in [(windows_relation(weights[a], weights[b]),
                          icu_relation(keys[a], keys[b]))] if w != i]


def code_points(text):
    return "+".join("U+%04X" % ord(c) for c in text)


def mismatches(rules, order, single):
    c = collator(rules)
    keys = {x: icu_key(c, x) for x in order}
    bad = []
    for a, b in zip(order, order[1:]):
        w, i = windows_relation(single[a], single[b]), icu_relation(keys[a], keys[b])
        if w != i:
            bad.append("%s %s %s %s: Windows %s, ICU %s" % (a, code_points(a), b, code_points(b), w, i))
    # A character of one Windows primary must have one in ICU too, or it is out of
    # place against the strings its expansion starts with, which the pairs miss.
    for x in order:
        count = primary_count(c, x) if not is_hangul_syllable(x) else 1
        if count > 1:
            bad.append("%s %s: one primary in Windows, %d in ICU" % (x, code_points(x), count))
    return bad


def windows_triples(probe, name, windows):
    """The contractions of three letters Windows has (the Hungarian dzs): each pair
    it takes as one, followed by each letter that ends a pair, asked as one string."""
    joined = [x for x, w in windows.items() if len(x) == 2 and len(w[0]) == 2]
    tails = sorted({x[1] for x in joined})
    triples = [x + t for x in joined for t in tails]
    if not triples:
        return {}
    return {t: tuple(sections(k)[:3]) for t, k in zip(triples, probe_keys(probe, name, triples))
            if len(sections(k)[0]) == 2}


def string_probes(order, windows):
    """Strings a pair of single characters cannot show out of place, each with the
    character or contraction it tests:

    - a character ICU could weigh as the letters it is compatibility-equal to (™ as
      t m, ⑩ as 1 0), against those letters, what they start with, and the strings
      one letter past or before them (tl tn tmz t): Windows weighs most such
      characters as one letter of their own;
    - every case variant of a contraction Windows has (aa Aa aA AA, dzs Dzs dZs ...),
      and each followed by a letter: Windows takes a run as one only when it is all
      in lower case, all in capitals, or a capital first, and the key maker must
      hand ICU the others apart."""
    nfkd, nfd = icu.Normalizer2.getNFKDInstance(), icu.Normalizer2.getNFDInstance()
    place = {c: i for i, c in enumerate(order)}
    letters = [c for c in order if len(c) == 1 and icu.Char.isalpha(c)]
    probes = {}
    for x in order:
        # (What a character is canonically equal to, ICU weighs as that character.)
        spelled = nfkd.normalize(x).lower()
        if len(x) != 1 or len(spelled) < 2 or nfkd.normalize(x) == nfd.normalize(x):
            continue
        last = place.get(spelled[-1])
        near = ([order[i] for i in (last - 1, last + 1) if 0 <= i < len(order)]
                if last is not None else [])
        for text in [spelled, spelled[:-1], spelled + "z"] + [spelled[:-1] + n for n in near]:
            probes.setdefault(text, set()).add(x)
            probes.setdefault(x, set()).add(x)
    for x, w in windows.items():
        if len(w[0]) != 2 or not all(icu.Char.isalpha(c) for c in x):
            continue
        variants = {"".join(c.upper() if bit else c for c, bit in zip(x, bits))
                    for bits in itertools.product((0, 1), repeat=len(x))}
        for v in sorted(variants) + [x]:
            for text in (v, v + letters[0], v + letters[-1], v + x[-1]):
                probes.setdefault(text, set()).add(x)
    return probes


def string_mismatches(rules, probes, keys_of):
    """Neighbouring probes (by Windows key) that ICU, with `rules`, orders otherwise;
    `keys_of` asks Windows for the keys of strings."""
    if not probes:
        return []
    c = collator(rules)
    texts = sorted(probes)
    windows = dict(zip(texts, (tuple(sections(k)[:3]) for k in keys_of(texts))))
    texts.sort(key=lambda t: (windows[t], t))
    bad = []
    for a, b in zip(texts, texts[1:]):
        w, i = windows_relation(windows[a], windows[b]), icu_relation(icu_key(c, a), icu_key(c, b))
        # Case is folded on both sides: a tie at the third level or below is none.
        if w != i and not {w, i} <= {"<<<", "="}:
            bad.append("%s %s (for %s): Windows %s, ICU %s" % (
                a, b, " ".join(sorted(probes[a] | probes[b])), w, i))
    return bad


# The key maker hands ICU every voiced sound mark that is not part of a kana
# written as one character as the half-width mark (U+FF9E, U+FF9F), which the
# composition places with the stand-ins for the sums of marks (no rule of the
# table): Windows weighs them alike, after the kana written as one character.
VOICED_PROBE = ["ば", "ぱ", "は\uFF9E", "は\uFF9F", "は\u3099", "は\u309C"]


def is_own_accent_kind(ch):
    """Whether own_accents may list the character: a symbol, punctuation or control
    common to all scripts, or a Roman numeral (a number of the Latin script)."""
    script = icu.Script.getScript(ch).getShortName()
    number = icu.Char.charType(ch) == icu.UCharCategory.LETTER_NUMBER
    if script == "Latn":
        return number
    return script == "Zyyy" and not number and not icu.Char.isalpha(ch)


def own_accents(table, nofold, rules, last_sum, heaviest, beyond):
    """The characters Windows weighs as one primary with an accent of their own (the
    heavy box drawings, U+0080, ≠) where ICU holds the accent inside the character,
    each with the character the key maker hands ICU in its place and that accent
    (as a letter's, up to `last_sum`): marks before and after it then add up as on
    a letter with an accent. Accents past the `heaviest` a letter has are listed only
    for a primary that no character left unlisted weighs with such an accent too,
    the rest of the plane (`beyond`: character -> primary and accent) counted (the
    Hangzhou numeral 〡 of code page 936 beside ⑴): ICU weighs those in no order with
    the stand-ins past it. The base is the character of the same primary with no accent (2)
    where there is one, else the lightest of them, one that ICU weighs with that
    primary and no accent either. Only the symbols, punctuation and
    controls common to all scripts, and the Roman numerals, are listed: the locales
    weigh letters in ways of their own (a letter can be a base), and in a script
    whose every character has an accent (Thai's 3) the key maker takes that accent as
    the common one."""
    c = collator(rules)
    heavy = bytes([heaviest])
    heavy_beyond = {p for p, d in beyond.values() if d[:1] > heavy}
    groups = {}
    for ch, (p, d, k) in table.regular.items():
        if (len(p) == 2 and len(d) <= 1 and CPP.fold(ch, nofold) == ch and
                not any(CPP.is_(ch, name) for name in
                        ("kana-block", "voiced-mark", "decomposed-for-icu", "ideograph"))):
            groups.setdefault(p, []).append(ch)
    found = {}
    for members in groups.values():
        listed = [ch for ch in members if table.regular[ch][1] not in (b"", b"\x02") and
                  table.regular[ch][1][0] <= last_sum and is_own_accent_kind(ch)]
        if (table.regular[members[0]][0] in heavy_beyond or
                any(table.regular[ch][1][:1] > heavy for ch in members if ch not in listed)):
            listed = [ch for ch in listed if table.regular[ch][1][:1] <= heavy]
        if not listed:
            continue
        base = min(members, key=lambda ch: (table.regular[ch][1] or b"\x02", ord(ch)))
        if c.getSortKey(base).split(b"\x01")[1:2] != [b"\x05"]:
            print("  own accents: ICU weighs %s U+%04X with an accent; %s left" %
                  (base, ord(base), " ".join(listed)), file=sys.stderr)
            continue
        found.update({ch: (base, table.regular[ch][1][0]) for ch in listed})
    return found


def own_accent_mismatches(table, accents):
    """The characters of `accents` that a locale's table weighs otherwise than the
    default table: with another accent, or apart from their base."""
    bad = []
    for ch, (base, accent) in sorted(accents.items()):
        if ch in table.regular and base in table.regular:
            p, d, _ = table.regular[ch]
            if d[:1] != bytes([accent]) or table.regular[base][0] != p:
                bad.append("%s U+%04X: an accent of its own otherwise than the default table's"
                           % (ch, ord(ch)))
    return bad


def check_voiced_marks(probe, rules):
    """Stops where Windows or the composed `rules` weigh the voiced sound marks
    otherwise than the key maker takes them to."""
    keys = [sections(k)[:3] for k in probe_keys(probe, DEFAULT_LOCALE, VOICED_PROBE)]
    if not (keys[0] < keys[1] < keys[2] < keys[3] and keys[4] == keys[2] and keys[5] == keys[3]):
        sys.exit("derive_rules: Windows no longer weighs the voiced sound marks as expected")
    c = collator(rules)
    got = [icu_key(c, x) for x in VOICED_PROBE]
    if not (all(icu_relation(got[i], got[i + 1]) == "<<" for i in range(3)) and
            got[4] == got[2] and got[5] == got[3]):
        sys.exit("derive_rules: the composed rules weigh the voiced sound marks otherwise")


FRENCH_PROBE = ["cote", "côte", "coté", "côté"]


def backwards_secondary(probe, locale):
    keys = probe_keys(probe, locale, FRENCH_PROBE)
    return keys[1] < keys[2]  # côte before coté only when accents count from the end


# ---------------------------------------------------------------- output

def c_string(text):
    return 'R"rules(' + text + ')rules"'


def derivation_versions():
    """The ICU and the Wine the derivation asks, as the stamp of the output names them."""
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    return icu.ICU_VERSION, wine or "unknown"


def write_output(path, reorder, default_rules, specials, units, nofold, ignored, locales,
                 command, icu_version, wine_version, note=None, accents=None):
    """Writes the table as a translation unit of its own behind HEADER,
    with a stamp of how and with what it was made; the build reads the ICU version."""
    def weights(name, table):
        out = ["constexpr WordSortWeight %s[] = {" % name]
        for c, w in sorted(table.items(), key=lambda x: ord(x[0])):
            out.append("    {.character = 0x%04X, .weight = 0x%02X%02X}," % (ord(c), w[0], w[1]))
        return out + ["};", ""]

    lines = [
        "// Generated by tools/collation/derive_rules.py from the Windows order; do not edit.",
        "//",
        "//   " + command,
        "//",
        "// Derived with ICU " + icu_version + " and " + wine_version + ".",
    ]
    if note:
        lines.append("// " + note)
    lines += [
        "//",
        "// ICU tailoring rules and tables that make the Linux build order lines as the",
        "// Windows build does, as " + HEADER + " declares them.",
        "#include \"" + HEADER + "\"",
        "",
        "namespace platform::icu_text {",
        "namespace {",
        "",
        "// Word-sort characters: no weight but a last tie-break, by place and by these.",
    ]
    lines += weights("kDefaultWordSort", specials)
    lines += ["// Characters whose place in that tie-break counts other than their kind says.",
              "constexpr PlaceCount kPlaceCountTable[] = {"]
    for c, n in sorted(units.items(), key=lambda x: ord(x[0])):
        lines.append("    {.character = 0x%04X, .count = %d}," % (ord(c), n))
    lines += ["};", ""]
    arrays = []
    entries = []
    # By name, as the program looks them up.
    for name, icu_locale, backwards, rules, word_sort, length_marks in sorted(locales, key=lambda l: l[0]):
        changes = "{}"
        if word_sort:
            array = "kWordSort_" + name.replace("-", "_")
            arrays += ["// " + name + ": word-sort weights that differ (0: not word sort there)."]
            arrays += weights(array, word_sort)
            changes = array
        marks = 'U"' + "".join("\\U%08X" % ord(m) for m in length_marks) + '"'
        entries.append('    {.name = "%s",\n     .icuLocale = "%s",\n     .backwards = %s,\n'
                       '     .wordSort = %s,\n     .lengthMarks = %s,\n     .rules = %s},' % (
                           name, icu_locale, "true" if backwards else "false", changes, marks,
                           c_string("\n".join(rules))))
    lines += arrays
    lines += ["// Each locale: its ICU locale, whether accents count from the end, its word-sort",
              "// and length marks where they differ, and the rules that still differ once",
              "// ICU's own tailoring is applied.",
              "constexpr LocaleSource kLocaleTable[] = {"]
    lines += entries
    lines += ["};", ""]
    if accents:
        lines += ["// Characters of one primary with an accent of their own: what goes to ICU",
                  "// for them and the accent.",
                  "constexpr OwnAccent kOwnAccentTable[] = {"]
        for c, (base, accent) in sorted(accents.items(), key=lambda x: ord(x[0])):
            lines.append("    {.character = 0x%04X, .base = 0x%04X, .accent = 0x%02X}," %
                         (ord(c), ord(base), accent))
        lines += ["};", ""]
    lines += ["// Characters weighed not at all (NUL among them, which no probe line holds).",
              "constexpr char32_t kIgnoredTable[] = {" +
              ", ".join("0x%04X" % c for c in sorted({0} | {ord(c) for c in ignored})) + "};", "",
              "// Characters that case folding leaves as they are: Windows tells them apart.",
              "constexpr char32_t kUnfoldedTable[] = {" +
              ", ".join("0x%04X" % ord(c) for c in sorted(nofold)) + "};", "",
              "// The locales' table laid out without pointers.",
              "constexpr auto kPacked = PackLocaleOrders<kLocaleTable>();", "",
              "} // namespace", "",
              "extern const std::span<const WordSortWeight> kWordSortWeights = kDefaultWordSort;",
              "extern const std::span<const PlaceCount> kPlaceCounts = kPlaceCountTable;",
              "extern const std::span<const OwnAccent> kOwnAccents" +
              (" = kOwnAccentTable;" if accents else " = {};"),
              "extern const std::span<const char32_t> kIgnored = kIgnoredTable;",
              "extern const std::span<const char32_t> kUnfolded = kUnfoldedTable;",
              "extern const std::span<const LocaleOrder> kLocaleOrders = kPacked.orders;",
              "extern const std::span<const WordSortWeight> kLocaleWordSort = kPacked.wordSort;",
              "extern const std::span<const char32_t> kLocaleLengthMarks = kPacked.lengthMarks;",
              "extern const std::span<const char> kLocaleRules = kPacked.rules;", "",
              "// The order of the scripts, which applies after everything else.",
              "extern const char* const kScriptOrder = \"" + reorder + "\";", "",
              "// The default table, as rules over ICU's root order.",
              "extern const char* const kDefaultRules = " + c_string("\n".join(default_rules)) + ";",
              "",
              "} // namespace platform::icu_text", ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--probe", default=DEFAULT_PROBE, help="command running windows_order")
    parser.add_argument("--locales", default="", help="Windows locale names, comma-separated")
    parser.add_argument("--out", default=os.path.join(ROOT, *OUTPUT.split("/")))
    parser.add_argument("--collation-probe", default=DEFAULT_COLLATION_PROBE,
                        help="the Linux build's quorle_collation_probe")
    args = parser.parse_args()
    global CPP
    CPP = CollationProbe(args.collation_probe)

    chars = repertoire()
    default_table = Table(chars, probe_keys(args.probe, DEFAULT_LOCALE, chars))
    # Word sort reaches beyond the code pages (U+2011, U+2212, U+FE63...): a line of
    # UTF-8 may hold them, so the whole Basic Multilingual Plane is asked about them.
    others = [chr(o) for o in range(0xA0, 0x10000)
              if not 0xD800 <= o < 0xF900 and chr(o) not in default_table.regular and
              chr(o) not in default_table.special]
    beyond = {}  # the primary and accent of each, for own_accents
    for c, key in zip(others, probe_keys(args.probe, DEFAULT_LOCALE, others)):
        p, d, _, _, s = sections(key)
        if not p and len(s) == 4:
            default_table.special[c] = s[2:4]
        beyond[c] = (p, d)
    # Windows folds case without changing a character's kind; where simple case
    # folding would, the character is left as it is.
    nofold = {c for c in default_table.regular
              if CPP.fold(c, set()) in default_table.regular and
              default_table.regular[CPP.fold(c, set())] != default_table.regular[c]}
    reorder = script_order(default_table)
    pairs, windows = windows_pairs(args.probe, DEFAULT_LOCALE, default_table)
    default_table.regular.update({x: w for x, w in windows.items() if len(w[0]) == 2})
    order, single, expansions = target(default_table, nofold)
    # Accents alone first: the letters' rules that follow may then re-tailor the
    # accented letters their canonical closure reaches.
    weights = mark_weights(args.probe, DEFAULT_LOCALE, default_table)

    # Composed as the key maker composes them: with the stand-ins' rules, which place
    # the voiced sound marks, and the script order last.
    def composed(rules):
        return CPP.compose("", "", False, "\n".join(rules), "", reorder)

    default_rules = diacritic_rules(weights, composed([]))
    default_rules += single_rules(order, single, composed(default_rules), weights)
    default_rules += expansion_rules(
        single, expansions, lambda s: probe_keys(args.probe, DEFAULT_LOCALE, s),
        composed(default_rules))
    check_voiced_marks(args.probe, composed(default_rules))
    default_rules += lowering_marks(args.probe, DEFAULT_LOCALE, default_table,
                                    composed(default_rules))
    default_rules += mark_apart_rules(args.probe, DEFAULT_LOCALE, default_table,
                                      composed(default_rules))
    suppression = root_suppressions(composed(default_rules), pairs, windows)
    if suppression:
        default_rules.insert(0, suppression)
    triples = windows_triples(args.probe, DEFAULT_LOCALE, windows)
    default_rules += apart_rules(args.probe, DEFAULT_LOCALE, default_table,
                                 composed(default_rules), pairs, windows, triples)
    rules_text = "\n".join(default_rules)
    accents = own_accents(default_table, nofold, composed(default_rules),
                          int(CPP.ask("last-mark-sum"), 16),
                          int(CPP.ask("heaviest-on-letter"), 16), beyond)
    bad = mismatches(composed(default_rules), order, single)
    contractions = {**windows, **triples}
    bad += string_mismatches(composed(default_rules), string_probes(order, contractions),
                             lambda s: probe_keys(args.probe, DEFAULT_LOCALE, s))
    print("default: %d characters, %d rules, %d pairs still differ" %
          (len(order), len(default_rules), len(bad)), file=sys.stderr)
    for line in bad:
        print("  " + line, file=sys.stderr)

    names = args.locales.split(",") if args.locales else supported_locales()
    # Each locale is a few runs of Wine: run several at once.
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        derived = list(pool.map(lambda name: derive_locale(args.probe, name, chars, default_table,
                                                           nofold, rules_text, reorder, accents),
                                names))
    locales = [d for d in derived if d is not None]
    note = None
    if args.locales:
        # The locales not named keep what the build's table has for them.
        locales += kept_locales(names)
        note = "The other locales' entries kept from the table before."
    icu_version, wine_version = derivation_versions()
    write_output(args.out, reorder, default_rules, default_table.special, default_table.units,
                 nofold, default_table.ignored, locales,
                 " ".join(["tools/collation/derive_rules.py"] + sys.argv[1:]), icu_version,
                 wine_version, note, accents)


def kept_locales(derived):
    """The entries of the locales not in `derived`, as the collation probe's build has
    them, in the form derive_locale gives."""
    kept = []
    for name in CPP.ask("locales").split("\t"):
        if not name or name in derived:
            continue
        icu_locale, backwards, word_sort, length_marks, rules = CPP.ask("locale", name).split(
            "\t", 4)
        weights = {}
        for item in word_sort.split():
            c, w = item.split(":")
            weights[chr(int(c, 16))] = (int(w, 16) >> 8, int(w, 16) & 0xFF)
        kept.append((name, icu_locale, backwards == "1", rules.split("\n") if rules else [],
                     weights, [chr(int(c, 16)) for c in length_marks.split()]))
    return kept


def supported_locales():
    """Windows names for the locales the C library supports (a language and a country)."""
    names = set()
    with open("/usr/share/i18n/SUPPORTED", encoding="ascii") as f:
        for line in f:
            m = re.match(r"([a-z]{2,3})_([A-Z]{2})[ .]", line)
            if m:
                names.add(m.group(1) + "-" + m.group(2))
    return sorted(names)


def derive_locale(probe, name, chars, default_table, nofold, default_rules, reorder, accents):
    LOCALE.name = name
    user, ansi = probe_locale(probe, name)
    if user != name:
        print("%s: unknown to Wine (it answers %s)" % (name, user), file=sys.stderr)
        return None
    # What the Windows build can meet under this locale: its ANSI code page.
    chars = in_code_page(chars, ansi)
    known = set(chars)
    chars += [c for c in code_page_extras(ansi) if c not in known]
    keys = probe_keys(probe, name, chars)
    table = Table(chars, keys)
    # What Windows weighs by code after all it has weights for (the parenthesized
    # ideographs of code page 936): ordered with the ideographs, which end in them.
    unweighed = [c for c, k in zip(chars, keys) if sections(k)[0].startswith(b"\xfd\xff")]
    word_sort = {c: w for c, w in table.special.items() if default_table.special.get(c) != w}
    word_sort.update({c: b"\0\0" for c in default_table.special
                      if c in chars and c not in table.special})
    # Marks the key maker does not know as such: length marks are all it can weigh.
    length_marks = sorted(table.marks - default_table.marks)
    if length_marks:
        keys = probe_keys(probe, name, ["かー"] + ["か" + m for m in length_marks])
        if any(k != keys[0] for k in keys[1:]):
            print("%s: marks other than length marks: %s" % (name, " ".join(length_marks)),
                  file=sys.stderr)
    icu_locale = name.replace("-", "_")
    own = CPP.tailoring(icu_locale)
    backwards = backwards_secondary(probe, name)

    # Composed as the key maker composes them: accents backwards where they count
    # so, the kanji chain under ja-JP, the script order last.
    def composed(rules):
        return CPP.compose(name, icu_locale, backwards, default_rules, "\n".join(rules), reorder)

    base = composed([])
    pairs, windows = windows_pairs(probe, name, table)
    table.regular.update({x: w for x, w in windows.items() if len(w[0]) == 2})
    order, single, expansions = target(table, nofold)
    weights = mark_weights(probe, name, table)
    extra = diacritic_rules(weights, base)
    extra += single_rules(order, single, composed(extra), weights)
    extra += expansion_rules(single, expansions, lambda s: probe_keys(probe, name, s),
                             composed(extra))
    extra += lowering_marks(probe, name, table, composed(extra))
    extra += mark_apart_rules(probe, name, table, composed(extra))
    # Rules that change nothing the locale's code page holds are dropped, so that a
    # locale ordered as the default table needs no collation of its own.
    with_extra, without = collator(composed(extra)), collator(base)
    if extra and all(icu_key(with_extra, c) == icu_key(without, c) for c in order):
        extra = []
    spacing, unpaired = spacing_mark_rules(probe, name, table, composed(extra))
    extra += spacing
    if ansi in IDEOGRAPHIC_CODE_PAGES:
        extra += ideograph_rules(probe, name, composed(extra), unweighed, order, single)
    marked, joined = marked_contractions(probe, name, ansi, windows)
    extra += marked
    triples = windows_triples(probe, name, windows)
    extra += apart_rules(probe, name, table, composed(extra), pairs, windows, triples, joined)
    if ansi in IDEOGRAPHIC_CODE_PAGES:
        extra += ideograph_contractions(probe, name, composed(extra))
    bad = mismatches(composed(extra), order, single)
    contractions = {**windows, **triples}
    # Only what the Windows build can meet under the locale: its code page's text.
    probes = {t: x for t, x in string_probes(order, contractions).items()
              if code_page_form(t, ansi) is not None}
    bad += string_mismatches(composed(extra), probes, lambda s: probe_keys(probe, name, s))
    bad += unpaired
    bad += own_accent_mismatches(table, accents)
    if ansi in IDEOGRAPHIC_CODE_PAGES:
        bad += ideograph_mismatches(probe, name, composed(extra), unweighed, order, single)
    report = ["%s (code page %d): ICU %s (%d), %d rules, accents %s, %d word-sort changes, "
              "%d pairs still differ" % (name, ansi, icu_locale, len(own), len(extra),
                                         "backwards" if backwards else "forwards", len(word_sort),
                                         len(bad))]
    print("\n  ".join(report + bad[:20]), file=sys.stderr)
    if not own and not extra and not backwards and not word_sort and not length_marks:
        return None  # the default table as it stands
    return name, icu_locale, backwards, extra, word_sort, length_marks


if __name__ == "__main__":
    main()
