// The classes of characters the key maker weighs in ways of their own, each defined
// once: the key maker, the rule composer and the compile tool's probe (which the
// derivation asks) all go by these.
#pragma once

#include "IcuText/CollationRules.h"

#include <algorithm>
#include <cstdint>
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

// The system adds the voiced marks' accent weights up, 3 for a voiced and 4 for a
// semi-voiced mark, onto the accent weight of the character before them (2 for most),
// or onto 0 where no character is weighed before them, as one accent weight of the
// line. The key maker hands ICU one character for each such sum, which ICU weighs
// as a secondary in the order of the sums: the marks of ICU's own voiced kana for 3
// and 4 (が is か with 3), the half-width marks for 5 and 6 (as after most
// characters), and from 7 on a stand-in of plane 16's private use area; the rules
// place the half-width marks and the stand-ins after ICU's semi-voiced mark, in that
// order (Rules.cpp). The system keeps the sum in a byte; a sum past
// its top is left at the top.
constexpr char32_t kMarkSumStandIns = 0x10FE00; // + the sum, from kFirstMarkSumStandIn
constexpr unsigned kFirstMarkSumStandIn = 7, kLastMarkSum = 0xFF;
inline char32_t MarkSumForIcu(unsigned sum) {
    constexpr char32_t kOwn[] = {0x3099, 0x309A, 0xFF9E, 0xFF9F};
    return sum < kFirstMarkSumStandIn ? kOwn[sum - 3] : kMarkSumStandIns + sum;
}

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
// The level the stand-ins of each script are placed at: ICU's Arabic tailoring weighs
// the Arabic marks at the third, where only a third-level stand-in can go before them.
// (The default table weighs them at the second: there a stand-in ties with the mark
// it goes before at that level, and is lighter at the third.)
constexpr unsigned kLoneMarkLevels[] = {2, 2, 3};
// The greatest sum given a stand-in of its own: two of the script's heaviest marks on a
// letter, or the byte's top; a greater sum is left at it. (ICU has room for only so
// many weights between two of its own. The system's byte wraps instead: two Arabic
// marks weigh less than one; left so.)
constexpr unsigned LastLoneMarkSum(unsigned script) {
    unsigned heaviest = 0;
    for (const LoneMark& m : kLoneMarks)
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
