"""The Windows order, case by case.

Each chain is (locale, lines): lines in the order that
CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE) gives them under the Windows
locale that the POSIX locale stands for, first to last. A "=" between two lines
says that Windows holds them order-equal; any other neighbours it orders strictly.
(A line that is just "=" cannot be written; the punctuation chains put a letter
after each mark.) run_cases.py checks every chain against the Windows build under
Wine, so the table is known to be the Windows order, ties included. Chains under
ja_JP.SJIS and en_US.CP1252 are run in code page 932 or 1252 only; in them a lone
surrogate U+DCXX stands for the byte XX as it is, where it is no character of the
code page.
"""

# Punctuation and symbols of ASCII in the order Windows gives them; the hyphen and
# the apostrophe are not among them (see the first chains).
ASCII_MARKS = " \t!\"#$%&()*,./:;?@[\\]^_`{|}~+<=>"
# Under ja-JP the backslash (the yen sign of code page 932) moves after the tilde.
ASCII_MARKS_JA = ASCII_MARKS.replace("\\", "").replace("~", "~\\")

CHAINS = [
    # Word sort: the hyphen and the apostrophe weigh nothing but break the last tie,
    # so that coop and co-op stay together. Between lines alike but for these, the
    # one whose mark stands later comes first, and at the same place the apostrophe
    # comes before the hyphen; case stays ignored.
    ("en_US.UTF-8", ["coop", "coo'p", "coo-p", "co'op", "co-op", "=", "Co-op", "co-o-p",
                     "co--op", "c-oop", "cop"]),
    ("en_US.UTF-8", ["abortion", "abortionist", "abortions", "abortion's"]),
    ("en_US.UTF-8", ["scan", "scandal", "scans", "scan's", "scant"]),
    ("fr_FR.UTF-8", ["appuie", "appuient", "appuies", "appuie-tête"]),
    ("C", ["coop", "co-op", "cop", "scandal", "scan's"]),
    # Code page 1252: the en and em dashes sort like the hyphen, after it; the soft
    # hyphen is ignored entirely; the typographic quotes are punctuation.
    ("en_US.UTF-8", ["co", "co\u2018op", "co\u2019op", "coa", "coop", "=", "co\u00adop",
                     "co'op", "co-op", "co\u2013op", "co\u2014op", "cop"]),
    # Lines of nothing but such marks. NUL and the soft hyphen are ignored, so those
    # lines equal the empty line; control characters sort like the hyphen, first.
    ("en_US.UTF-8", ["", "=", "\x00", "=", "\u00ad", "\x01", "'", "-", "--", " ", "a"]),
    # Code page 932: the full-width apostrophe and hyphen-minus follow their ASCII
    # forms, and U+2010 HYPHEN is one of them too; the ideographic space follows
    # the space.
    ("ja_JP.UTF-8", ["", "=", "\x00", "'", "\uff07", "-", "--", "\uff0d", "\u2010", " ",
                     "\u3000", "a"]),

    # Accents: from the end of the word under fr-FR, from its start elsewhere.
    ("fr_FR.UTF-8", ["achève", "achevé", "cote", "côte", "coté", "côté", "coter"]),
    ("en_US.UTF-8", ["achevé", "achève", "cote", "coté", "côte", "côté", "coter"]),
    ("de_DE.UTF-8", ["achevé", "achève", "cote", "coté", "côte", "côté", "coter"]),
    # ä is a with an accent under de-DE, not ae.
    ("de_DE.UTF-8", ["a", "ä", "=", "Ä", "ae", "af", "b", "o", "ö", "oe", "of"]),

    # ß, æ and œ equal ss, ae and oe exactly; the quicksort places such ties.
    ("de_DE.UTF-8", ["Masse", "=", "Maße", "=", "MASSE", "Massel", "Maßen", "=", "Massen"]),
    ("de_DE.UTF-8", ["Straus", "Strauss", "=", "Strauß", "Strausse"]),
    ("en_US.UTF-8", ["Cad", "Caesar", "=", "Cæsar", "=", "CÆSAR", "Caf", "coeur", "=", "cœur",
                     "=", "COEUR", "coex", "Masse", "=", "Maße", "Massel"]),
    ("fr_FR.UTF-8", ["Caesar", "=", "Cæsar", "Caf", "coeur", "=", "cœur", "coex"]),
    # Under sv-SE too, though its own ä sorts after z.
    ("sv_SE.UTF-8", ["ae", "=", "æ", "=", "Æ", "aea", "af", "v", "ä"]),

    # Punctuation, then digits, then letters; a space before a tab.
    ("en_US.UTF-8", [c + "z" for c in ASCII_MARKS] + ["0z", "9z", "az"]),
    ("ja_JP.UTF-8", [c + "z" for c in ASCII_MARKS_JA] + ["0z", "9z", "az"]),
    ("C", [c + "z" for c in ASCII_MARKS] + ["0z", "9z", "az"]),
    ("en_US.UTF-8", ["a", "a ", "a  ", "a b", "a\t", "ab"]),

    # Digits compare as text.
    ("en_US.UTF-8", ["1", "10", "100", "2", "20", "9"]),
    ("ja_JP.UTF-8", ["1", "10", "１０", "100", "2", "20", "9", "９"]),
    # Symbols weighed as one letter each, where they could be spelled as several:
    # the circled numbers after every number, ™ and ℡ after every t..., № after n...
    ("ja_JP.UTF-8", ["2", "99", "⑩", "⑲", "⑳", "Ⅰ", "a", "tel", "tz", "℡", "u"]),
    ("en_US.UTF-8", ["t", "tm", "tz", "tzz", "™", "u"]),
    ("uk_UA.UTF-8", ["n", "no", "nz", "№", "o"]),

    # Empty lines are order-equal to one another and come first.
    ("en_US.UTF-8", ["", "=", "", "=", "", "a", "=", "A", "=", "a"]),
    ("ja_JP.UTF-8", ["", "=", "", "ア", "あ"]),

    # Scripts: Latin < Greek < Cyrillic < kana < kanji. Full-width letters follow
    # the ASCII ones, case ignored in both.
    ("ja_JP.UTF-8", ["a", "=", "A", "ａ", "=", "Ａ", "z", "α", "ω", "а", "я", "ｱ", "ア", "あ",
                     "ン", "ん", "亜", "腕"]),
    # Kanji in the order of the JIS levels, not of their code points; the NEC and IBM
    # extensions last.
    ("ja_JP.UTF-8", ["亜", "唖", "娃", "阿", "哀", "愛", "挨", "一", "七", "丁", "弌", "丐", "丕",
                     "熙", "纊", "褜"]),
    # Before the kanji come the private use area (the user-defined characters), 仝 and
    # the era names; an enclosed ideograph follows its kanji; after the second level
    # come the NEC and IBM extensions in the order of their codes, the compatibility
    # ideographs among them (神 U+FA19 is not 神 U+795E).
    ("ja_JP.UTF-8", ["㍉", "\ue000", "\ue757", "\uf8f0", "仝", "㍾", "㍻", "亜", "右", "㊨", "宇",
                     "神", "中", "㊥", "仲", "熙", "纊", "褜", "\ufa11", "\ufa19", "黑"]),
    # 々 repeats the kanji before it, exactly; ゝ and ゞ repeat the kana, and sort
    # just after it.
    ("ja_JP.UTF-8", ["丸", "丸かじり", "丸々", "=", "丸丸", "丸子", "個", "個我", "個々人", "=",
                     "個個人", "個人"]),
    ("ja_JP.UTF-8", ["いすじ", "いすす", "いすゝ", "いすず", "いすゞ", "ヽ", "=", "ゝ"]),
    # 々 after kana repeats it as ゝ does, with the accent of a voiced mark on it.
    ("ja_JP.UTF-8", ["ｯ々", "ッ々", "っ々", "つ々", "はは", "はゝ", "は々", "は々ﾞ", "ばは", "ば々",
                     "ぱ々"]),
    # ゞ repeats kana unvoiced with a voiced mark's accent, one without a voiced form too.
    ("ja_JP.UTF-8", ["いい", "いゝ", "イゞ", "いゞ", "いゞﾞ", "きゝ", "きゞ", "ぎき", "ぎゞ"]),
    # An iteration mark after a length mark repeats the kana before them both.
    ("ja_JP.UTF-8", ["はあ", "はー", "はああ", "はーー", "はあは", "はーゝ", "はーゞ", "はー々", "ばーゝ"]),

    # Bytes outside code page 932 decode as the system decodes them. A lead byte takes
    # the byte after it, whatever it is, and a pair that is no character, or a lead
    # byte at the end of the line, is the default character ・; 0x80 is U+0080, and
    # 0xA0 and 0xFD to 0xFF are characters of the private use area, as the user-defined
    # characters from 0xF040 are. The control characters 0x1C and 0x7F are themselves
    # (0x1A, the third one ICU's converter exchanges, ends a line of standard input).
    ("ja_JP.SJIS", ["a\udc85@", "=", "a・", "=", "a\udc81", "a\udc81\udcfdb", "=", "a\udc81?b",
                    "=", "a\udceb@b", "=", "a・b", "=", "a\udc81 b", "=", "a\udc81\x7fb",
                    "a\udc80b", "ab", "a\x1bb", "a\x1cb", "a\x7fb", "aｱb", "aあb",
                    "a\udcf0@b", "a\udcf0Ab", "a\udca0b", "a\udcfdb", "a\udcfeb", "a\udcffb"]),
    # A lone lead byte, or one with a byte that is no trail byte, is the default
    # character ・, which a length mark after it repeats.
    ("ja_JP.SJIS", ["\x11ｰ", "-―", "･", "・", "=", "\udc9a", "・ｰ", "=", "\udc97/ｰ", "\udc97/\udc99",
                    "=", "・・", "a"]),

    # Code page 1252's own characters, and the bytes that are none (81, 8D, 8F, 90
    # and 9D), each of which sorts on its own: alone before the digits, and within a
    # line before the hyphen.
    ("en_US.CP1252", ["¿qué?", "‘quote’", "“dq”", "€5", "×", "÷", "§1", "©", "…", "†", "‰",
                      "\udc81", "\udc8d", "\udc9d", "\udc8f\udc90", "½", "42", "7", "a\udc81b",
                      "a-b", "a–b", "a—b", "Äpfel", "ƒ", "naive", "naïve", "œuf", "Œuvre", "Öl",
                      "resume", "résumé", "Šárka", "Straße", "™", "über", "Ÿ", "=", "ÿ", "Ž",
                      "=", "ž"]),

    # Kana type and width break ties: half-width before full-width, katakana before
    # hiragana; likewise for digits.
    ("ja_JP.UTF-8", ["1", "１", "2", "２", "ｱ", "ア", "あ", "ｴ行", "エ行", "え行", "卵巣ガン",
                     "卵巣がん", "卵巣ｶﾞﾝ"]),
    # Small kana before large; ー sorts as the vowel it repeats, after that vowel.
    ("ja_JP.UTF-8", ["ｶｧ", "カァ", "かぁ", "ｶｱ", "カア", "かあ", "ｶｰ", "カー", "かー", "カイ"]),
    ("ja_JP.UTF-8", ["ペエジ", "ぺえじ", "ページ", "ぺーじ", "ﾍﾟｰｼﾞ", "ぺおじ"]),
    # The voicing mark weighs less than the next kana.
    ("ja_JP.UTF-8", ["ｶ", "か", "が", "ｶﾞ", "かか", "がか", "かき"]),
    # Voiced marks add up, onto the accent of the character before them, or onto
    # nothing where none is weighed before them (ﾞ 3, ﾟ 4, most characters 2, が 3):
    # ﾞa is 3 then 2, before aﾞ, 5; ﾞﾞa is 6, as aﾟ is; ﾞか is が.
    ("ja_JP.UTF-8", ["ﾞ", "ﾞ-", "ﾟ", "ﾞﾞ", "ﾞﾟ", "=", "ﾟﾞ", "ﾟﾟ", "a", "ﾞa", "ﾞaﾞ", "ﾟa", "aﾞ",
                     "aﾟ", "=", "ﾞﾞa", "aﾞﾞ", "aﾞ-ﾞ", "aﾟﾟ", "ab", "abﾞ", "ﾞab", "aﾞb", "ｶ", "か",
                     "ﾞか", "=", "が", "ｶﾞ", "ｶﾞﾞ", "ﾊ", "は", "ば", "ぱ", "ﾊﾟ", "ﾊﾞﾟ"]),
    # The sums weigh among the accents of letters: aﾞ (5) as a with a vertical line
    # above, below Å (a with a ring, 0x1A), as Aﾞﾟﾟﾟ (0x11) is too; marks before the
    # first letter weigh before its accents.
    ("ja_JP.UTF-8", ["a", "ﾞa", "ﾞ\u212b", "aﾞ", "aﾟ", "aﾞﾞ", "Aﾞﾟﾟﾟ", "\u212b", "\u212bﾞ",
                     "aﾞﾞb", "\u212bb", "b"]),
    # The user-defined characters (the private use area) have no accent of their own:
    # a mark after one adds to the character before it, or to nothing.
    ("ja_JP.UTF-8", ["a", "ﾞa", "aﾞ", "a\ue000", "a\ue000ﾞ", "=", "aﾞ\ue000", "a\ue000a",
                     "aﾞ\ue000a", "\ue000", "\ue000ﾞ", "=", "ﾞ\ue000", "ﾟ\ue000", "\ue000ﾞﾞ",
                     "\ue000a", "ﾞ\ue000a", "=", "\ue000ﾞa"]),
    # A symbol may have an accent of its own (U+0080 0x1D, ─ 3, ━ 4, ≠ 0x20, = none):
    # marks before it weigh before that accent, marks after it add to it.
    ("ja_JP.UTF-8", ["ﾞ\x80", "ﾞ\x80ﾞ", "ﾟ\x80", "ﾞﾞ\x80", "\x80", "\x80ﾞ", "\x80a"]),
    ("ja_JP.UTF-8", ["─", "ﾞ─", "ﾞ━", "━", "ﾟ─", "─ﾞ", "━ﾞ", "=", "─ﾟ", "━ﾟ", "━ﾞﾞ", "┏",
                     "┳"]),
    ("ja_JP.UTF-8", ["=z", "ﾞ=z", "ﾞ≠z", "=ﾞz", "≠z", "≠ﾞz", "=zz"]),
    # The Roman numerals' accent (0xE8) is heavier than any a letter has: marks before
    # one still weigh first, and marks after it add to it up to the byte's top.
    ("ja_JP.UTF-8", ["ﾞⅦ", "ﾟⅦ", "ﾞﾞⅦ", "ﾞﾟⅦﾞ", "Ⅶ", "=", "ⅶ", "Ⅶﾞ", "ⅶﾟ", "Ⅶﾞﾞﾞﾞﾞﾞ", "Ⅷ"]),
    # Marks before a letter that ICU takes with its accent as one (и and the breve, й)
    # weigh before that accent.
    ("ja_JP.UTF-8", ["и", "ﾞи", "ﾞй", "ﾟй", "ﾞﾞЙ", "й", "=", "Й", "йﾞ", "иa"]),
    # A length or iteration mark repeats such a letter with its accent.
    ("ja_JP.UTF-8", ["й", "ии", "ﾟЙ々", "йи", "йゝ", "=", "йй", "=", "Йー"]),
    # A character weighed as the letters it stands for (㏄ as cc) is as many
    # characters: marks before it weigh before the first letter's accent.
    ("ja_JP.UTF-8", ["cc", "=", "㏄", "㏄ﾞ", "=", "ccﾞ", "ﾞ㏄", "ﾟcc", "=", "ﾟ㏄", "ﾟ㏄ﾟﾟ", "cca",
                     "ﾞﾞ㏄a", "㎏"]),
    # A length mark repeats ① without its circle, which the system weighs as a case.
    ("ja_JP.UTF-8", ["1", "①", "11", "=", "1ー", "①ー", "=", "①1", "①①"]),
    # A length or iteration mark after such a character has nothing to repeat.
    ("ja_JP.UTF-8", ["cc", "=", "㏄", "ccc", "=", "ccー", "㏄御", "㏄ー", "=", "㏄ゝ", "=", "㏄々",
                     "㏄ー御", "㎏", "㎏ｰ"]),
    # A length mark repeats such a symbol with its accent.
    ("ja_JP.UTF-8", ["─ｰ", "=", "──", "─━", "─ｰﾞ", "━ｰ", "=", "━━", "\x80\x80", "=", "\x80ｰ",
                     "\x80ｰﾟ"]),
    # So does a voiced kana written as one character (ぐ is く with 3), and a length
    # mark with nothing to repeat has no accent at all.
    ("ja_JP.UTF-8", ["く", "ぐ", "=", "ﾞく", "ﾞぐ", "ﾞくﾞ", "ﾟく", "ﾟぐ", "くﾟ", "=", "ぐﾞ", "ぐﾟ",
                     "ず", "ﾟす", "ずﾟ"]),
    ("ja_JP.UTF-8", ["ｰ", "ｰﾞ", "=", "ﾞｰ", "ﾞｰ\x80", "ｰ\x80", "ｰa", "ﾞｰa", "=", "ｰﾞa"]),
    # A length or iteration mark after a word-sort character repeats it, as a
    # character of its own before the space, by its word-sort weight; after anything
    # else but kana it repeats the character before it without its width (・ｰ is ・･).
    ("ja_JP.UTF-8", ["\x01ｰ", "\x11ｰ", "\x7fｰ", "'―", "=", "'ｰ", "-ヽ", "=", "-々", "=", "-ｰ", "=",
                     "-―", "-ｰ-", "--ｰ", "－ｰ", "-ｰｰ", "-ｰa", "‐ｰ", " ", "\t", "･",
                     "・", "･･", "・ｰ", "・・", "a", "a-", "a-ｰ", "aｰ", "=", "aa", "=", "AA", "=",
                     "Aｰ", "a-a", "Ａｰ", "=", "ＡA", "ＡＡ", "ｶ", "ｶ-ｰ", "ｶ ", "ｰ", "ﾞｰ"]),

    # Each locale's own letters.
    ("sv_SE.UTF-8", ["v", "va", "vb", "w", "wa", "y", "ü", "z", "å", "ä", "ö", "ø"]),
    ("da_DK.UTF-8", ["ab", "z", "æ", "ä", "ø", "ö", "å", "aa", "aab"]),
    # Letters taken as one are one only in lower case, in capitals or with a capital
    # first: aA is two letters, which folding the case would join.
    ("da_DK.UTF-8", ["aA", "ab", "aAa", "z", "å", "aa", "=", "Aa", "=", "AA", "aab"]),
    ("hu_HU.UTF-8", ["c", "cS", "cz", "cs", "=", "Cs", "=", "CS", "d"]),
    # Capitals then a lower-case letter: no run taken as one starts before the last
    # capital and takes the lower-case letter, so DZs is dz and s, DDzs d and dzs, and
    # NNy n and ny.
    ("hu_HU.UTF-8", ["c", "ccs", "=", "CCs", "cz", "cs", "d", "ddz", "DDZs", "DDzs", "ds", "dZs",
                     "dz", "=", "DZ", "DZs", "=", "dzS", "dzz", "DZS", "=", "Dzs", "=", "dzs",
                     "dzsa", "ggy", "=", "GGy", "gy", "n", "nny", "=", "NNy", "=", "NNY", "nz",
                     "ny", "s", "ssz", "=", "SSz", "sz", "z", "zs"]),
    # Albanian xh with a capital first, Xh or XH, weighs an accent more than xh (and
    # than ý, which is xh with an acute), as no other Albanian letter does; xH is x and h.
    ("sq_AL.UTF-8", ["xH", "xh", "ý", "Xh", "=", "XH", "xha", "XHa", "=", "Xha", "xhb", "=", "xhB",
                     "XHB"]),
    # Code page 1258 writes í with its own letter but ì, ỉ, ĩ and ị only as i and a
    # mark: after g those are the letter gi with an accent, in an order of its own;
    # gí is g and í.
    ("vi_VN.UTF-8", ["gí", "gz", "gi", "gi\u0309", "gi\u0303", "gi\u0323", "gi\u0300", "gia",
                     "h"]),
    # The tone marks under vi-VN: the first straight after a vowel is one with it, in
    # the order of the tones (grave, hook, tilde, acute, dot); anywhere else each adds
    # its own weight (hook, tilde, dot, acute, grave), onto 2 after most letters, onto
    # 4 after ă, ơ and đ, onto nothing at a line's start; after ă the dot is no tone.
    # A mark after a hyphen or an apostrophe adds to the letter before it.
    ("vi_VN.UTF-8", ["\u0309", "\u0303", "\u0323", "\u0309\u0309", "\u0301", "\u0300", "a",
                     "a\u0300", "a\u0309", "a\u0303", "a\u0301", "a\u0323", "\u00e0'\u0303",
                     "\u00e1\u0303", "a'\u0300", "\u0103", "\u0103\u0309", "\u0103\u0309\u0309",
                     "\u0103\u0323", "d", "d\u0309", "\u0111", "\u0111\u0309", "n\u0301h\u0301",
                     "nz", "nh", "-\u0323nh", "\u01a1", "\u01a1\u0303", "\u01a1-\u0309",
                     "\u01a1\u0323", "z", "\u0309z", "Z\u0309", "Z\u0303", "Z\u0323", "\u0300z",
                     "Z\u0301", "z-\u0301", "Z\u0300"]),
    # Tone marks that open a line weigh in an accent slot of their own, before the first
    # letter's: each letter's accent weight then stands a slot later than in a line
    # without them (the 4 of ă â đ ư and nh too), and a line's last 2s are left out.
    ("vi_VN.UTF-8", ["ab", "ab\u0300", "\u00e0b", "=", "\u0303ab", "\u0303ab\u0300",
                     "\u0303a\u0300b", "\u00e0b\u0300", "'\u0309\u0102\u0323", "\u0103\u0323",
                     "\u0102'\u0323", "\u00e2", "\u0309\u00e2", "\u00e2\u0300", "\u0303\u00e2",
                     "\u0303\u00e2\u0300", "\u0303\u00e2\u0323", "\u00e2\u0309", "\u0111",
                     "\u0303\u0111", "\u0111\u0300", "nha", "\u0309nha", "nh\u00e0", "\u0303nha",
                     "nh\u0301a", "\u01b0", "\u0309\u01b0", "\u0300\u01b0", "\u0300\u01b0-",
                     "\u01b0a", "\u0309\u01b0a", "\u0309\u01b0\u00e0", "\u01b0\u00e0"]),
    # A tone between two letters the order takes as one parts them, where tones open
    # the line too.
    ("vi_VN.UTF-8", ["aca", "ac\u0301h", "\u0323ac\u0301h", "\u0301ac\u0300ha", "acz", "ach",
                     "acha", "ach\u0300a", "\u0301acha", "ati", "\u0301at\u0300ri", "atz", "atri",
                     "\u0309atri"]),
    # Three tones and more on one letter, or opening a line, add up as two do.
    ("vi_VN.UTF-8", ["\u0300\u0300", "\u0301\u0300\u0301", "\u0300\u0300\u0300",
                     "\u0300\u0300\u0300\u0300", "a\u0300\u0300", "a\u0300\u0300\u0309",
                     "a\u0300\u0301\u0300", "a\u0300\u0300\u0300", "a\u0300\u0300\u0300\u0300",
                     "a\u0300\u0300\u0300\u0300\u0300\u0300",
                     "a\u0301\u0300\u0300\u0300\u0300\u0300", "b\u0300\u0300",
                     "b\u0323\u0300\u0300", "b\u0301\u0301\u0301", "b\u0300\u0300\u0300"]),
    # A tone after another accent (ç, ü, and ñ, whose tilde is no tone there) adds to
    # the weight that accent has on a letter; p and r hold 4, as đ does.
    ("vi_VN.UTF-8", ["c\u0301", "\u00e7", "\u00e7\u0301", "n", "n\u0303", "n\u0301", "\u00f1",
                     "\u00f1\u0323", "\u00f1\u0300", "p", "\u0303p", "\u0323p", "p\u0309",
                     "p\u0303", "r", "\u0301r", "r\u0301", "ra", "\u0301ra", "r\u0301a", "u",
                     "\u00fa", "u\u0323\u0303\u0309", "\u00fc", "u\u0323\u0301\u0303\u0303", "=",
                     "\u00fc\u0301", "\u00fc\u0300"]),
    # The thanthakhat lowers the vowel sign before it as it does a consonant; the
    # nikhahit and sara aa are an accent and a vowel, not sara am.
    ("th_TH.UTF-8", ["ต์", "ต", "ติ์", "ติ", "ติด", "ทา", "ท่า", "ทํา", "ทําปฏิกิริยา", "ท่าอากาศยาน",
                     "ทำ"]),
    # A Hebrew or Thai mark with no character before it weighs its own accent weight,
    # against the other line's first accent (a mark after a letter adds 2 to its own),
    # and marks before the first character add up.
    ("he_IL.UTF-8", ["z", "ְz", "-ְz", "ֱz", "Zְ", "=", "ֲz", "׀z", "ׁz", "ׂz", "=", "Z׀", "Zׂ",
                     "ְְz", "zְְ", "א", "ְא", "אְ", "אׂ", "ְאא"]),
    ("th_TH.UTF-8", ["z", "่z", "้z", "Z่", "=", "๊z", "์z", "Z์", "ก", "่ก", "ก่", "เก", "่เก",
                     "เก่"]),
    # The same under ICU's Arabic tailoring, which weighs the Arabic marks at the
    # third level.
    ("ar_SA.UTF-8", ["z", "ًz", "ٌz", "Zً", "Zٌ", "ْz", "ّz", "Zْ", "Zّ", "ا", "ًا", "اً",
                     "اّ"]),
    ("nb_NO.UTF-8", ["ab", "z", "æ", "ä", "ø", "ö", "å", "aa"]),
    ("es_ES.UTF-8", ["c", "ch", "cz", "l", "ll", "lz", "n", "nz", "ñ", "o"]),
    ("pl_PL.UTF-8", ["a", "az", "ą", "b", "z", "zz", "ź", "ż"]),
    ("cs_CZ.UTF-8", ["c", "č", "d", "h", "hz", "ch", "chz", "i"]),
    # Under cs-CZ the dot of ż weighs less than the acute, unlike on other letters.
    ("cs_CZ.UTF-8", ["z", "ż", "=", "Ż", "ź", "=", "Ź", "za", "ž"]),
    # Hungarian digraphs and trigraphs are letters of their own; a doubled one such
    # as ccs is not read as cscs.
    ("hu_HU.UTF-8", ["c", "ccs", "cz", "cs", "csa", "cscs", "d", "dz", "dzz", "dzs", "g", "gz",
                     "gy", "nz", "ny", "sy", "sz", "zz", "zs"]),
    # So is the doubled trigraph ddzs, in any case: it is d and dzs, not dzs dzs.
    ("hu_HU.UTF-8", ["d", "ddz", "ddzs", "=", "DDZS", "=", "Ddzs", "ddzsa", "=", "DDZSa", "dz",
                     "dzz", "dzs", "dzsa", "dzsdzs", "e"]),
    # ICU's Lithuanian tailoring puts ų right after u; Windows weighs ū and ų by their
    # accents, the macron first.
    ("lt_LT.UTF-8", ["u", "ū", "=", "Ū", "ų", "=", "Ų", "uz", "v"]),
    # The Arabic vowel marks on a letter: sukun before shadda, unlike ICU's order.
    ("ar_SA.UTF-8", ["ب", "بً", "بٌ", "بٍ", "بَ", "بُ", "بِ", "بْ", "بّ", "بب"]),
    ("ru_RU.UTF-8", ["е", "ё", "=", "Ё", "ёа", "ея", "ж"]),
    ("el_GR.UTF-8", ["α", "ά", "=", "Ά", "β", "σ", "=", "ς", "=", "Σ", "ω"]),
    # tr-TR ignores case as every locale does: I equals i, and ı and İ are letters
    # of their own.
    ("tr_TR.UTF-8", ["h", "I", "=", "i", "ı", "İ", "Iz", "=", "iz", "ız", "İz", "j"]),
    # zh-CN orders the ideographs by reading, after the Bopomofo, and after them the
    # ideographs and symbols it has no reading for (the parenthesized numbers, 乯)
    # by their code; a line is weighed as they are.
    ("zh_CN.UTF-8", ["a", "z", "ㄅ", "ㄩ", "吖", "阿", "锕", "錒", "嗄", "啊", "哎", "哀", "埃",
                     "挨", "唉", "兀", "座", "㈠", "㈡", "㈧", "㈩", "乯", "鶑"]),
    ("zh_CN.UTF-8", ["阿z", "啊", "啊阿", "哀", "㈠z", "㈡"]),
    # Each ideograph by its one reading, whatever follows (藏文 is no zang, 重庆 no
    # chong).
    ("zh_CN.UTF-8", ["藏", "藏文", "虫", "庆", "沈", "沈阳", "弞", "私", "阳", "重", "重庆"]),
    # The small and vertical forms of code page 936 each come after their own form.
    ("zh_CN.UTF-8", ["﹐", ",", "，", "_", "﹍", "﹎", "﹏", "︳", "︴", "a"]),
    # zh-TW orders them by strokes, and the small and vertical forms of code page
    # 950 otherwise than 936.
    ("zh_TW.UTF-8", ["一", "乙", "丁", "七", "九", "了", "二", "人", "入", "八", "刀", "力", "匕",
                     "么", "兀", "千", "卄", "大", "女", "不", "丰", "丹", "什", "公", "六", "世",
                     "代", "令", "北", "古", "句", "串", "龜"]),
    # ko-KR weighs a hanja as the syllable of its reading and an accent (the hanja
    # the code page repeats by their other reading: U+F900 is 개, U+8C48 기), a
    # compatibility jamo as one letter, and a circled syllable and its hanja after
    # the syllable but before those it starts.
    ("ko_KR.UTF-8", ["가", "개", "\uf900", "갱", "更", "기", "\u8c48", "긷", "낒", "ㄳ", "나",
                     "다", "㉰", "多", "茶", "닥", "닿"]),
    ("ko_KR.UTF-8", ["다", "다z", "㉰", "多", "㉰z", "多z", "닥", "주", "主", "主z", "죽", "줗"]),
    ("zh_TW.UTF-8", ["﹐", "，", "﹑", "、", "﹕", "﹔", "；", "﹍", "﹎", "﹏", "～", "﹉", "︴", "a",
                     "ㄅ", "一"]),
    # zh-TW weighs ˍ as the macron below: on a letter as an accent of it (0x64), before
    # any as an accent of its own (0x62), as marks in a row add up.
    ("zh_TW.UTF-8", ["ˍ", "ˍˍ", "a", "ˍa", "aˍ", "z", "=", "Z", "ˍz", "Zˍ", "=", "zˍ", "zˍˍ",
                     "zz"]),
]
