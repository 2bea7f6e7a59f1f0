#!/usr/bin/env python3
"""How far the Linux build's order is from the Windows order, on every character of
each Windows ANSI code page.

    code_pages.py CODE-PAGE... [--examples N] [--check]
    code_pages.py --core | --all

For each code page, every character it writes (each byte of a single-byte code
page, each lead and trail byte pair of a double-byte one, as Python's codec of it
decodes them to one character; NUL, LF, CR and Ctrl-Z left out) makes four lines: the
character alone, between "a" and "b", before "z" and after "Z". They are measured as
order_distance.py measures a word list, under a locale whose ANSI code page it is:
sorted by the Linux build in UTF-8 and, where the system has the locale, in the code
page itself (en_US.CP1252, ja_JP.SJIS...), and by the Windows build under Wine, and
each neighbouring pair of the Linux output asked of CompareStringA.
"""
import os
import sys
from typing import Dict, List

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import order_distance  # noqa: E402
from order_distance import Language  # noqa: E402

# The lines each character stands in: alone, inside a word, at a word's start and
# at its end, after a capital (a lower-case letter before a capital parts them).
FORMS = ("{}", "a{}b", "{}z", "Z{}")


# Rows that Python's codec decodes where Windows' code page has none but its
# user-defined characters (the private use area): Python's 950 writes ①, ⑴ and the
# kana in C6A1-C7FC, so the two builds would be handed different characters there.
USER_DEFINED_ROWS = {"cp950": (0xC6A1, 0xC7FC)}


def characters(code_page: str) -> List[str]:
    """Every character the code page writes, in byte order."""
    single = [bytes([b]) for b in range(1, 0x100)]
    if code_page in ("cp932", "cp936", "cp949", "cp950"):
        candidates = single + [bytes([lead, trail]) for lead in range(0x81, 0xFF)
                               for trail in range(0x40, 0xFF)]
    else:
        candidates = single
    out = {}
    low, high = USER_DEFINED_ROWS.get(code_page, (1, 0))
    for raw in candidates:
        if low <= int.from_bytes(raw, "big") <= high:
            continue
        try:
            c = raw.decode(code_page)
        except UnicodeDecodeError:
            continue
        # One character, written back as the same bytes (a byte that decodes as a
        # double-byte character's lead, or an alias, is another character's).
        # (Ctrl-Z ends the input for both programs, as NUL, LF and CR part it.)
        if len(c) == 1 and c not in "\0\n\r\x1a" and c.encode(code_page) == raw:
            out.setdefault(c)
    return list(out)


def lines(language: Language) -> List[str]:
    return [form.format(c) for c in characters(language.codepage) for form in FORMS]


def code_page_language(locale, codesets=("UTF-8",), core=True):
    return Language(f"{locale.split('.')[0]}", locale, "locales", "text:/usr/share/i18n",
                    linux_codesets=codesets, core=core, reader=lines)


# Each code page under a locale Windows gives it to, and the legacy code sets the
# Linux build reads it in where scripts/install-deps.sh makes the locale. The test
# command measures those whose every line is where Windows puts it; the others
# still differ (tests/order/README.md says where and why).
LANGUAGES: Dict[str, Language] = {
    "cp1250": code_page_language("pl_PL.UTF-8", ("UTF-8", "CP1250")),
    "cp1251": code_page_language("ru_RU.UTF-8", ("UTF-8", "CP1251")),
    "cp1252": code_page_language("en_US.UTF-8", ("UTF-8", "CP1252")),
    "cp1253": code_page_language("el_GR.UTF-8", ("UTF-8", "CP1253"), core=False),
    "cp1254": code_page_language("tr_TR.UTF-8", ("UTF-8", "CP1254")),
    "cp1255": code_page_language("he_IL.UTF-8", ("UTF-8", "CP1255")),
    "cp1256": code_page_language("ar_SA.UTF-8", ("UTF-8", "CP1256")),
    "cp1257": code_page_language("lt_LT.UTF-8", ("UTF-8", "CP1257")),
    "cp1258": code_page_language("vi_VN.UTF-8", ("UTF-8", "CP1258")),
    "cp874": code_page_language("th_TH.UTF-8"),
    "cp932": code_page_language("ja_JP.UTF-8", ("UTF-8", "SJIS")),
    "cp936": code_page_language("zh_CN.UTF-8"),
    "cp949": code_page_language("ko_KR.UTF-8", ("UTF-8", "CP949")),
    "cp950": code_page_language("zh_TW.UTF-8"),
}

IDENTICAL = set(LANGUAGES)


if __name__ == "__main__":
    order_distance.main(LANGUAGES, __doc__, identical=IDENTICAL, targets={})
