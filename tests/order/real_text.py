#!/usr/bin/env python3
"""How far the Linux build's order is from the Windows order, on real text lines.

    real_text.py LANGUAGE... [--sample N] [--examples N] [--check]
    real_text.py --core | --all

The lines of each language come from what a Debian system carries in it: its man
pages (/usr/share/man/LANG, the roff source with the requests and escapes taken
out), the translations in the message catalogues of a fixed set of packages
(/usr/share/locale/LANG/LC_MESSAGES/*.mo, each translated string's lines) and, for
English, the English man pages and those packages' copyright files. They are measured as order_distance.py
measures a word list: the lines the language's code page carries, once each, a
fixed-seed sample of them, sorted by both builds under the language's locale, and
each neighbouring pair of the Linux output asked of CompareStringA.
"""
import gzip
import os
import re
import struct
import subprocess
import sys
from typing import Dict, Iterator, List

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import order_distance  # noqa: E402
from order_distance import Language  # noqa: E402

MAN = "/usr/share/man"
LOCALE = "/usr/share/locale"
DOC = "/usr/share/doc"

# The roff escapes that stand for a character, by name (\(xx, \[xx]); the others
# name none that the corpora need and are dropped.
ROFF_CHARACTERS = {
    "aq": "'", "dq": '"', "lq": "\u201c", "rq": "\u201d", "oq": "\u2018", "cq": "\u2019",
    "em": "\u2014", "en": "\u2013", "hy": "-", "bu": "\u2022", "co": "\u00a9", "rg": "\u00ae",
    "tm": "\u2122", "de": "\u00b0", "mu": "\u00d7", "di": "\u00f7", "+-": "\u00b1",
    "<=": "\u2264", ">=": "\u2265", "->": "\u2192", "<-": "\u2190", "ga": "`", "ha": "^",
    "ti": "~", "rs": "\\", "ba": "|", "bv": "|", "sl": "/", "Fo": "\u00ab", "Fc": "\u00bb",
    "fo": "\u2039", "fc": "\u203a", "ss": "\u00df", "sc": "\u00a7", "ps": "\u00b6",
    "Eu": "\u20ac", "eu": "\u20ac", "ct": "\u00a2", "Po": "\u00a3", "Ye": "\u00a5",
}
ROFF_ESCAPE = re.compile(r"""\\(?:
    \((?P<two>..) | \[(?P<name>[^\]]*)\] |           # named characters
    [*fFgkmnVY](?:\(..|\[[^\]]*\]|.) |               # strings, fonts, registers
    s[+-]?(?:\(..|\[[^\]]*\]|'[^']*'|\d\d?) |        # sizes
    [hvwlLoDNbxSRHXZAB]'[^']*' |                     # motions, widths, glyphs
    (?P<char>.))""", re.X)
# Macros whose arguments are text: the font ones alternate fonts without a space.
TEXT_MACROS = {"SH", "SS", "B", "I", "SM", "SB", "TP", "IP", "Nm", "Nd", "Sh", "Ss"}
ALTERNATING = {"BR", "RB", "IR", "RI", "BI", "IB"}


def unescape_roff(text: str) -> str:
    def replace(match):
        if match.group("two") is not None:
            return ROFF_CHARACTERS.get(match.group("two"), "")
        if match.group("name") is not None:
            name = match.group("name")
            if re.fullmatch(r"u[0-9A-F]{4,6}", name):
                return chr(int(name[1:], 16))
            return ROFF_CHARACTERS.get(name, "")
        char = match.group("char")
        if char is None:
            return ""
        return {"-": "-", "e": "\\", "\\": "\\", " ": " ", "~": " ", "0": " ", "'": "'",
                "`": "`", ".": ".", '"': ""}.get(char, "")
    return ROFF_ESCAPE.sub(replace, text)


def macro_arguments(text: str) -> List[str]:
    return [a[1:-1] if len(a) > 1 and a[0] == a[-1] == '"' else a
            for a in re.findall(r'"[^"]*"|\S+', text)]


def man_lines(path: str) -> Iterator[str]:
    """The text lines of a man page's roff source."""
    opener = gzip.open if path.endswith(".gz") else open
    try:
        with opener(path, "rb") as f:
            source = f.read().decode("utf-8", errors="replace")
    except (OSError, EOFError):
        return
    if source.lstrip().startswith("<"):  # some translations ship HTML
        return
    for line in source.splitlines():
        if line.startswith(("'", ".")):
            request, _, rest = line[1:].lstrip().partition(" ")
            if request in TEXT_MACROS:
                line = " ".join(macro_arguments(rest))
            elif request in ALTERNATING:
                line = "".join(macro_arguments(rest))
            else:
                continue
        yield unescape_roff(line)


def catalogue_lines(path: str) -> Iterator[str]:
    """The lines of each translated string of a message catalogue (.mo)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 20:
        return
    order = {b"\xde\x12\x04\x95": "<", b"\x95\x04\x12\xde": ">"}.get(data[:4])
    if order is None:
        return
    count, _, translations = struct.unpack(order + "III", data[8:20])
    charset = "utf-8"
    for i in range(count):
        length, offset = struct.unpack(order + "II", data[translations + 8 * i:][:8])
        text = data[offset:offset + length]
        if i == 0 and b"charset=" in text:  # the header names the catalogue's code set
            charset = re.search(rb"charset=([-\w]+)", text).group(1).decode()
            continue
        for form in text.split(b"\0"):  # plural forms
            yield from form.decode(charset, errors="replace").split("\n")


# The packages whose translations every language's lines come from besides its
# man pages: part of every Debian system, or installed for the tests.
CATALOGUE_PACKAGES = ("coreutils", "dpkg", "apt", "grep", "sed", "tar", "findutils",
                      "diffutils", "bash", "gettext", "gettext-base", "man-db", "iso-codes",
                      "libc-l10n")


def package_files(packages) -> List[str]:
    """The files the installed packages among `packages` hold, in name order."""
    files = set()
    for package in packages:
        listed = subprocess.run(["dpkg-query", "-L", package], capture_output=True, text=True)
        files.update(line for line in listed.stdout.splitlines() if os.path.isfile(line))
    return sorted(files)


def gathered(language: Language) -> List[str]:
    """The real text lines of a language, in a fixed order: its sources' files in
    name order, each line with its white space at the end taken off."""
    folder = os.path.basename(language.source)
    files = package_files((language.package,) + CATALOGUE_PACKAGES)
    lines: List[str] = []
    if folder == "man":  # the English man pages, and the copyright files
        for path in files:
            if re.match(MAN + r"/man\w+/", path):
                lines += man_lines(path)
            elif re.fullmatch(DOC + r"/[^/]+/copyright", path):
                with open(path, "rb") as f:
                    lines += f.read().decode("utf-8", errors="replace").splitlines()
    else:
        for path in files:
            if path.startswith(f"{MAN}/{folder}/"):
                lines += man_lines(path)
            elif re.fullmatch(f"{LOCALE}/{folder}/LC_MESSAGES/[^/]+\\.mo", path):
                lines += catalogue_lines(path)
    # A line of the corpus is one line to both programs: only LF parts lines there.
    out = []
    for line in lines:
        for part in re.split(r"[\r\n\x0b\x0c\x1c-\x1e\x85\u2028\u2029]", line):
            part = part.rstrip()
            if part.strip() and "\ufffd" not in part:
                out.append(part)
    return out


def text_language(name, locale, folder, package="iso-codes", core=True):
    """A language whose lines come from the man pages of `package` in `folder` (a
    folder of /usr/share/man and /usr/share/locale; "en" for the English man pages
    and the copyright files) and from its catalogues in the packages above."""
    source = os.path.join(MAN if package.startswith("manpages") else LOCALE, folder)
    return Language(name, locale, package, "text:" + source, core=core, reader=gathered)


LANGUAGES: Dict[str, Language] = {
    "en": Language("English", "en_US.UTF-8", "manpages", "text:" + MAN,
                   reader=gathered),
    "de": text_language("German", "de_DE.UTF-8", "de", "manpages-de"),
    "fr": text_language("French", "fr_FR.UTF-8", "fr", "manpages-fr"),
    "es": text_language("Spanish", "es_ES.UTF-8", "es", "manpages-es"),
    "it": text_language("Italian", "it_IT.UTF-8", "it", "manpages-it"),
    "pt": text_language("Portuguese", "pt_BR.UTF-8", "pt_BR", "manpages-pt-br"),
    "nl": text_language("Dutch", "nl_NL.UTF-8", "nl", "manpages-nl"),
    "sv": text_language("Swedish", "sv_SE.UTF-8", "sv", "manpages-sv"),
    "da": text_language("Danish", "da_DK.UTF-8", "da", "manpages-da"),
    "nb": text_language("Norwegian", "nb_NO.UTF-8", "nb", "manpages-nb"),
    "fi": text_language("Finnish", "fi_FI.UTF-8", "fi", "manpages-fi"),
    "id": text_language("Indonesian", "id_ID.UTF-8", "id", "manpages-id"),
    "pl": text_language("Polish", "pl_PL.UTF-8", "pl", "manpages-pl"),
    "cs": text_language("Czech", "cs_CZ.UTF-8", "cs", "manpages-cs"),
    "hu": text_language("Hungarian", "hu_HU.UTF-8", "hu", "manpages-hu"),
    "ro": text_language("Romanian", "ro_RO.UTF-8", "ro", "manpages-ro"),
    "sk": text_language("Slovak", "sk_SK.UTF-8", "sk"),
    "sl": text_language("Slovenian", "sl_SI.UTF-8", "sl"),
    "hr": text_language("Croatian", "hr_HR.UTF-8", "hr"),
    "ru": text_language("Russian", "ru_RU.UTF-8", "ru", "manpages-ru"),
    "uk": text_language("Ukrainian", "uk_UA.UTF-8", "uk", "manpages-uk"),
    "bg": text_language("Bulgarian", "bg_BG.UTF-8", "bg"),
    "mk": text_language("Macedonian", "mk_MK.UTF-8", "mk", "manpages-mk"),
    "sr": text_language("Serbian", "sr_RS.UTF-8", "sr", "manpages-sr"),
    "el": text_language("Greek", "el_GR.UTF-8", "el", "manpages-el"),
    "tr": text_language("Turkish", "tr_TR.UTF-8", "tr", "manpages-tr"),
    "lt": text_language("Lithuanian", "lt_LT.UTF-8", "lt"),
    "et": text_language("Estonian", "et_EE.UTF-8", "et"),
    "lv": text_language("Latvian", "lv_LV.UTF-8", "lv"),
    "vi": text_language("Vietnamese", "vi_VN.UTF-8", "vi", "manpages-vi"),
    "ja": text_language("Japanese", "ja_JP.UTF-8", "ja", "manpages-ja"),
    "ko": text_language("Korean", "ko_KR.UTF-8", "ko"),
    "th": text_language("Thai", "th_TH.UTF-8", "th"),
    "he": text_language("Hebrew", "he_IL.UTF-8", "he"),
    "ar": text_language("Arabic", "ar_SA.UTF-8", "ar"),
    "zh-cn": text_language("Chinese (simplified)", "zh_CN.UTF-8", "zh_CN", "manpages-zh"),
    "zh-tw": text_language("Chinese (traditional)", "zh_TW.UTF-8", "zh_TW", "manpages-zh"),
}

# Every language's lines are to be the Windows output, byte for byte.
IDENTICAL = set(LANGUAGES)
SAMPLE = 20000


if __name__ == "__main__":
    order_distance.main(LANGUAGES, __doc__, sample=SAMPLE, identical=IDENTICAL, targets={})
