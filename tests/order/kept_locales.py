"""The derivation run for a few locales keeps every other locale as it was.

    /usr/bin/python3 tests/order/kept_locales.py PROBE

The entries the derivation takes back from the build for the locales it does not
derive (through the collation probe PROBE) must be written out exactly as the
committed table holds them; otherwise deriving one locale would change others.
"""
import os
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "collation"))
import derive_rules  # noqa: E402


def locale_part(text):
    """The word-sort arrays of the locales and the locales' table, as written."""
    start = text.index("};\n", text.index("constexpr PlaceCount kPlaceCountTable[]")) + 3
    end = text.index("};\n", text.index("constexpr LocaleSource kLocaleTable[]")) + 3
    return text[start:end]


def main():
    derive_rules.CPP = derive_rules.CollationProbe(sys.argv[1])
    kept = derive_rules.kept_locales(set())
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "rules.cpp")
        derive_rules.write_output(out, "", [], {}, {}, set(), set(), kept, "", "", "")
        with open(out, encoding="utf-8") as f:
            written = locale_part(f.read())
    with open(os.path.join(ROOT, *derive_rules.OUTPUT.split("/")), encoding="utf-8") as f:
        committed = locale_part(f.read())
    if written != committed:
        for number, (a, b) in enumerate(zip(written.splitlines(), committed.splitlines()), 1):
            if a != b:
                sys.exit("kept_locales: line %d of the locales' part differs:\n  kept:      %s\n"
                         "  committed: %s" % (number, a[:200], b[:200]))
        sys.exit("kept_locales: the kept locales' part is %d lines, the committed one %d" %
                 (len(written.splitlines()), len(committed.splitlines())))
    print("kept_locales: %d locales written back as committed" % len(kept))


if __name__ == "__main__":
    main()
