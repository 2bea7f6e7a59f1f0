// The classes of characters the key maker weighs in ways of their own, each defined
// once: the key maker, the rule composer and the compile tool's probe (which the
// derivation asks) all go by these.
#pragma once

#include "IcuText/CollationRules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform::icu_text {

// The ideographs: the unified ideographs and their extension A (not the hexagram
// symbols between them), the compatibility ideographs, and planes 2 and 3. What code page 932
// writes among them is a kanji, but for the few it keeps among its symbols (仝 〆 〇), which the
// derivation sets apart by their code.
inline bool IsIdeograph(char32_t c) {
    return (c >= 0x3400 && c < 0x4DC0) || (c >= 0x4E00 && c < 0xA000) ||
           (c >= 0xF900 && c < 0xFB00) || (c >= 0x20000 && c < 0x40000);
}

inline bool IsHangulSyllable(char32_t c) {
    return c >= 0xAC00 && c < 0xD7A4;
}

// The characters handed to ICU as they are, nothing weighed apart: the ideographs
// and, no more weighed in a way of their own, the Hangul syllables.
inline bool IsPlainIdeograph(char32_t c) {
    return IsIdeograph(c) || IsHangulSyllable(c);
}

// Where case folding has nothing to do and is skipped: the CJK symbols, the kana,
// and the plain ideographs.
inline bool HasNoLetterCase(char32_t c) {
    return (c >= 0x3000 && c < 0x3400) || IsPlainIdeograph(c);
}

// The blocks of the hiragana, the katakana and the half-width katakana, marks
// included.
inline bool IsKanaBlock(char32_t c) {
    return (c >= 0x3041 && c < 0x3100) || (c >= 0xFF66 && c < 0xFFA0);
}

// Kana the key maker hands ICU as other kana: katakana, half-width and small kana,
// as the full-size hiragana they stand for. (Defined beside the key maker's kana.)
bool IsKanaVariant(char32_t c);

// The voiced sound marks, combining or not, weigh alike and apart from the voiced
// kana written as one character: each goes to ICU as its half-width mark (U+FF9E,
// U+FF9F), which the default rules tailor. Any other character is itself.
char32_t VoicedMarkFor(char32_t c);
inline bool IsVoicedMark(char32_t c) {
    return VoicedMarkFor(c) == 0xFF9E || VoicedMarkFor(c) == 0xFF9F;
}

// The accents the default rules place on a letter, in that order, each with the
// system's accent weight of it there (measured through LCMapStringW, each on a; their
// canonical equivalents U+0340, U+0341, U+0343 and U+0344 left out): the stand-ins
// for sums of marks are placed among them by the weight they stand for.
struct MarkOnLetter {
    char32_t mark;
    std::uint8_t weight;
};
constexpr MarkOnLetter kAccentsOnLetter[] = {
    {0x030D, 0x05}, {0x0301, 0x0E}, {0x0300, 0x0F}, {0x0307, 0x10}, {0x0302, 0x12}, {0x0308, 0x13},
    {0x030C, 0x14}, {0x0306, 0x15}, {0x035D, 0x16}, {0x0304, 0x17}, {0x035E, 0x17}, {0x035F, 0x17},
    {0x0303, 0x19}, {0x0360, 0x19}, {0x030A, 0x1A}, {0x0328, 0x1B}, {0x0327, 0x1C}, {0x030B, 0x1D},
    {0x0335, 0x1E}, {0x0336, 0x1E}, {0x0337, 0x1F}, {0x0338, 0x20}, {0x0358, 0x20}, {0x0359, 0x21},
    {0x035A, 0x22}, {0x035B, 0x23}, {0x0362, 0x29}, {0x035C, 0x2A}, {0x0305, 0x40}, {0x0309, 0x41},
    {0x030E, 0x43}, {0x030F, 0x44}, {0x0310, 0x45}, {0x0311, 0x46}, {0x0361, 0x46}, {0x0312, 0x47},
    {0x0313, 0x48}, {0x0314, 0x49}, {0x0315, 0x4A}, {0x0316, 0x4B}, {0x0317, 0x4C}, {0x0318, 0x4D},
    {0x0319, 0x4E}, {0x031A, 0x4F}, {0x031B, 0x50}, {0x031C, 0x51}, {0x031D, 0x52}, {0x031E, 0x53},
    {0x031F, 0x54}, {0x0320, 0x55}, {0x0321, 0x56}, {0x0350, 0x56}, {0x0322, 0x57}, {0x0351, 0x57},
    {0x0323, 0x58}, {0x0352, 0x58}, {0x0324, 0x59}, {0x0353, 0x59}, {0x0325, 0x5A}, {0x0354, 0x5A},
    {0x0326, 0x5B}, {0x0355, 0x5B}, {0x0329, 0x5C}, {0x0356, 0x5C}, {0x032A, 0x5D}, {0x0357, 0x5D},
    {0x032B, 0x5E}, {0x0349, 0x5E}, {0x032C, 0x5F}, {0x034A, 0x5F}, {0x032D, 0x60}, {0x034B, 0x60},
    {0x032E, 0x61}, {0x034C, 0x61}, {0x032F, 0x62}, {0x034D, 0x62}, {0x0330, 0x63}, {0x034E, 0x63},
    {0x0331, 0x64}, {0x0332, 0x65}, {0x0333, 0x66}, {0x0334, 0x67}, {0x0339, 0x69}, {0x033A, 0x6A},
    {0x033B, 0x6B}, {0x033C, 0x6C}, {0x033D, 0x6D}, {0x033E, 0x6E}, {0x033F, 0x6F}, {0x0346, 0x76},
    {0x0347, 0x77}, {0x0348, 0x78}, {0x0342, 0x8F}, {0x0345, 0x92},
};

// The accent weight kAccentsOnLetter gives `mark` on a letter, 0 for any other character.
constexpr unsigned AccentOnLetterOf(char32_t mark) {
    for (const MarkOnLetter& m : kAccentsOnLetter)
        if (m.mark == mark)
            return m.weight;
    return 0;
}

// The system adds the voiced marks' accent weights up, 3 for a voiced and 4 for a
// semi-voiced mark, onto the accent weight of the character before them (2 for most),
// or onto 0 where no character is weighed before them, as one accent weight of the
// line. The key maker hands ICU one character for each such sum, which ICU weighs
// as a secondary in the order of the sums: the marks of ICU's own voiced kana for 3
// and 4 (が is か with 3), the half-width marks for 5 and 6 (as after most
// characters), and from 7 on a stand-in of plane 16's private use area; the rules
// place them all among the accents of letters, by the weight each sum is there
// (kAccentsOnLetter, Rules.cpp): a voiced mark on a weighs as a vertical line above it.
// Past the heaviest accent of a letter, ICU has room for only about a hundred weights
// more, not for every sum up to the byte's top: there the sums go on, one apart from
// the next, from the lightest accent of kOwnAccents past it (the Roman numerals weigh
// 0xE8) to the top, and those between, which only 48 voiced marks on one letter reach,
// weigh as one, just past the heaviest accent. The system's byte wraps past the top;
// the key maker's sum is left at it.
constexpr char32_t kMarkSumStandIns = 0x10FE00; // + the sum, from kFirstMarkSumStandIn
constexpr unsigned kFirstMarkSumStandIn = 7, kLastMarkSum = 0xFF,
                   kHeaviestOnLetter = kAccentsOnLetter[std::size(kAccentsOnLetter) - 1].weight;
// The first sum past kHeaviestOnLetter + 1 with a stand-in of its own (past kLastMarkSum
// where kOwnAccents has no accent so heavy).
unsigned FirstHeavyMarkSum();
// The sum a stand-in is given for: `sum`, held as above.
inline unsigned HeldMarkSum(unsigned sum) {
    if (sum <= kHeaviestOnLetter + 1)
        return sum;
    return sum >= FirstHeavyMarkSum() ? std::min(sum, kLastMarkSum) : kHeaviestOnLetter + 1;
}
inline char32_t MarkSumForIcu(unsigned sum) {
    constexpr char32_t kOwn[] = {0x3099, 0x309A, 0xFF9E, 0xFF9F};
    return sum < kFirstMarkSumStandIn ? kOwn[sum - 3] : kMarkSumStandIns + sum;
}
// The sum one of those marks of a single unit stands for, 0 for any other unit.
inline unsigned MarkSumOfUnit(char16_t unit) {
    switch (unit) {
    case 0x3099:
        return 3;
    case 0x309A:
        return 4;
    case 0xFF9E:
        return 5;
    case 0xFF9F:
        return 6;
    default:
        return 0;
    }
}

// The entry of kOwnAccents for `c` (folded), nullptr for any other character.
const OwnAccent* OwnAccentOf(char32_t c);

// The marks of the Hebrew and Thai code pages (and the Hebrew paseq, weighed as one),
// with the accent weight the system gives each (measured through LCMapStringA). As
// the voiced marks do, such marks add their weights up onto the accent weight of the
// character before them (2 for most), or onto 0 where no character is weighed before
// them, as one accent weight of the line, kept in a byte. ICU weighs one mark after a
// letter in the order of the sums, but each mark apart, and a mark alike wherever it
// stands. So where the system adds, the key maker hands ICU one stand-in for the sum
// (after the first weighed character for marks before any); for each script and each
// sum from its lightest mark's weight on, the rules place one among that script's
// marks after a letter (Rules.cpp), at the level of ICU's weight of them
// (kLoneMarkLevels).
struct LoneMark {
    char32_t mark;
    std::uint8_t weight, script;
    // Where the mark goes to ICU as it is only after some letters (kToneMarks), its
    // accent weight on them; 0 where it does so after any, weighing 2 + its own.
    std::uint8_t asIs = 0;
};
constexpr LoneMark kLoneMarks[] = {
    {0x05B0, 0x23, 0}, {0x05B1, 0x24, 0}, {0x05B2, 0x25, 0}, {0x05B3, 0x26, 0}, {0x05B4, 0x27, 0},
    {0x05B5, 0x28, 0}, {0x05B6, 0x29, 0}, {0x05B7, 0x2A, 0}, {0x05B8, 0x2B, 0}, {0x05B9, 0x2D, 0},
    {0x05BB, 0x2E, 0}, {0x05BC, 0x2F, 0}, {0x05BD, 0x30, 0}, {0x05BF, 0x31, 0}, {0x05C0, 0x32, 0},
    {0x05C1, 0x33, 0}, {0x05C2, 0x34, 0}, {0x064B, 0xDD, 2}, {0x064C, 0xDE, 2}, {0x064D, 0xDF, 2},
    {0x064E, 0xE0, 2}, {0x064F, 0xE1, 2}, {0x0650, 0xE2, 2}, {0x0651, 0xE4, 2}, {0x0652, 0xE3, 2},
    {0x0E47, 0x08, 1}, {0x0E48, 0x03, 1}, {0x0E49, 0x04, 1}, {0x0E4A, 0x05, 1}, {0x0E4B, 0x06, 1},
    {0x0E4C, 0x09, 1}, {0x0E4D, 0x07, 1},
};
constexpr char32_t kFirstLoneMark = 0x05B0, kLastLoneMark = 0x0E4D;

// Under the Vietnamese order the system weighs the tone marks (grave, acute, tilde,
// hook above and dot below, which code page 1258 writes apart from most of the
// vowels they go on) in two ways. The first straight after a vowel (a e i o u y, and
// ă â ê ô ơ ư) is one with it, as the accented letter written as one character: 5 to 9
// in the order of the tones (`asIs`), which the rules give ICU's marks. Anywhere else
// they add up as the marks of kLoneMarks do, each by its own weight here (after most
// letters 2 more: hook 6, tilde 7, dot 9, acute 0x0E, grave 0x0F), and a tone after the
// one a vowel took adds to that, as one after another accent adds to the weight that
// accent has on a letter (kAccentsOnLetter: ü 0x13, ç 0x1C, and ñ's tilde 0x19). Such
// a sum goes to ICU as a stand-in of a script of its own. The letters ă â ê ô ơ ư, and
// those of kTonesOnFour, hold 4 where most hold 2 (ICU's weight of them does not show
// it), and the dot below is one with none of ă â ê ô: it adds to their 4 (ơ and ư take
// it).
constexpr unsigned kToneScript = 3;
// The letters but ă â ê ô ơ ư that hold 4 under the Vietnamese order (folded).
constexpr std::u16string_view kTonesOnFour = u"\u0111pr"; // đ p r
constexpr char32_t kToneApartOnHats = 0x0323;
constexpr LoneMark kToneMarks[] = {
    {0x0300, 0x0D, kToneScript, 5}, {0x0301, 0x0C, kToneScript, 8}, {0x0303, 0x05, kToneScript, 7},
    {0x0309, 0x04, kToneScript, 6}, {0x0323, 0x07, kToneScript, 9},
};
// Tone marks before any weighed character have an accent slot of their own, before the
// first character's (PlaceLeadingTones): the last character's accents then come after
// all letters, after a stand-in for this weight, the lightest of all, where the other
// characters' come after their letter.
constexpr unsigned kToneSlotStart = 3;
// Whether an order weighs the tone marks so.
inline bool WeighsTones(std::string_view orderName) {
    return orderName.substr(0, orderName.find('-')) == "vi";
}
// The entry of kToneMarks for `c`, nullptr for any other character.
inline const LoneMark* ToneMarkOf(char32_t c) {
    for (const LoneMark& m : kToneMarks)
        if (m.mark == c)
            return &m;
    return nullptr;
}
// The accent weight the system gives a mark that goes to ICU as it is, on the letter
// it follows.
constexpr unsigned WeightOnLetter(const LoneMark& m) {
    return m.asIs != 0 ? m.asIs : 2u + m.weight;
}

// The level the stand-ins of each script are placed at: ICU's Arabic tailoring weighs
// the Arabic marks at the third, where only a third-level stand-in can go before them.
// (The default table weighs them at the second: there a stand-in ties with the mark
// it goes before at that level, and is lighter at the third.)
constexpr unsigned kLoneMarkLevels[] = {2, 2, 3, 2};
// The greatest sum given a stand-in of its own: two of the script's heaviest marks on a
// letter, or the byte's top; a greater sum is left at it. (ICU has room for only so
// many weights between two of its own. The system's byte wraps instead: two Arabic
// marks weigh less than one; left so.) The tones' sums are placed among the accents of
// letters, as the voiced marks' are, and so reach as far as those (three tones on a
// letter pass two of the heaviest).
constexpr unsigned LastLoneMarkSum(unsigned script) {
    if (script == kToneScript)
        return kLastMarkSum;
    unsigned heaviest = 0;
    for (std::span<const LoneMark> marks :
         {std::span<const LoneMark>(kLoneMarks), std::span<const LoneMark>(kToneMarks)})
        for (const LoneMark& m : marks)
            if (m.script == script && m.weight > heaviest)
                heaviest = m.weight;
    return std::min(2 + 2 * heaviest, 0xFFu);
}
// The stand-ins, in plane 15's private use area: + 0x100 * the script + the sum.
constexpr char32_t kLoneMarkStandIns = 0xFFC00;
inline char32_t LoneMarkSumForIcu(unsigned script, unsigned sum) {
    return kLoneMarkStandIns + 0x100 * script + sum;
}

// The entry of kLoneMarks for `c`, nullptr for any other character.
const LoneMark* LoneMarkOf(char32_t c);

// Two letters an order takes as one that the system weighs with an accent of their
// own when the first is a capital: Albanian Xh and XH weigh as xh with the 0x15 that a
// breve on a letter has (xh has none, and in xH the letters are two; no other
// Albanian letter does so). The key maker hands ICU the mark after the two letters.
// (It reads the capitals before a lower-case letter as ICU's text ends, so the second
// letter must start no letter the order takes as one: no Albanian letter starts with h.)
struct CapitalAccent {
    const char* language; // as an order's name starts, before its hyphen
    char first, second;   // in lower case
    char16_t mark;
};
constexpr CapitalAccent kCapitalAccents[] = {{"sq", 'x', 'h', 0x0306}};

// The entry of a table kept by language (its entries' `language`) for the order
// named, or nullptr.
template <typename Entry, std::size_t N>
const Entry* EntryForLanguage(const Entry (&table)[N], std::string_view orderName) {
    const std::string_view language = orderName.substr(0, orderName.find('-'));
    for (const Entry& entry : table)
        if (language == entry.language)
            return &entry;
    return nullptr;
}
inline const CapitalAccent* CapitalAccentOf(std::string_view orderName) {
    return EntryForLanguage(kCapitalAccents, orderName);
}

// Spacing characters that an order's rules weigh as a combining mark, and whose accent
// weight the system adds up as it does the voiced marks' (MarkSumForIcu): onto the
// character before them, or onto nothing where none is weighed before them. The
// Chinese orders' ˍ (of code page 950) is the macron below, 0x62 alone and 0x64 on a
// letter.
struct SummedMark {
    const char* language; // as an order's name starts, before its hyphen
    char32_t mark;
    std::uint8_t weight;
};
constexpr SummedMark kSummedMarks[] = {{"zh", 0x02CD, 0x62}};
inline const SummedMark* SummedMarkOf(std::string_view orderName) {
    return EntryForLanguage(kSummedMarks, orderName);
}

// A length or iteration mark straight after a word-sort character repeats that
// character, which then weighs as a character of its own, before all punctuation, in
// the order of the high byte of its word-sort weight: the key maker hands ICU a
// stand-in for each such byte, which the rules place.
constexpr char32_t kRepeatedWordSortStandIns = 0x10FF00; // + the weight's high byte

// The Latin, Greek and Cyrillic letters written as one character with accents, which
// go to ICU as their letter and accents (not kana, whose voiced forms weigh apart
// from kana and a voiced mark, nor Hangul).
inline bool IsDecomposedForIcu(char32_t c) {
    return (c >= 0xC0 && c < 0x250) || (c >= 0x1E00 && c < 0x2000) || (c >= 0x370 && c < 0x530);
}

// The characters weighed not at all (kIgnored).
bool IsIgnored(char32_t c);

// Simple case folding, as the key maker folds; Fold leaves the characters of
// kUnfolded as they are besides.
char32_t SimpleFold(char32_t c);
char32_t Fold(char32_t c);

// How many weighed characters `c` is, for the place of a word-sort character: as
// kPlaceCounts lists it, else by its kind (DefaultPlaceCount: none for marks,
// format and control characters, one for the rest).
std::uint32_t DefaultPlaceCount(char32_t c);
std::uint32_t PlaceCountOf(char32_t c);

// The word-sort characters of an order (nullptr: the default table's), with their
// weights, in no particular order.
std::vector<WordSortWeight> WordSortWeightsOf(const LocaleOrder* order);

} // namespace platform::icu_text
