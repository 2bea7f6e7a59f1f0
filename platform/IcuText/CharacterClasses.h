// The classes of characters the key maker weighs in ways of their own, each defined
// once: the key maker, the rule composer and the compile tool's probe (which the
// derivation asks) all go by these.
#pragma once

#include "IcuText/CollationRules.h"

#include <cstdint>
#include <vector>

namespace platform::icu_text {

// The ideographs: the unified ideographs and their extension A, the compatibility
// ideographs, and planes 2 and 3. What code page 932 writes among them is a kanji,
// but for the few it keeps among its symbols (仝 〆 〇), which the derivation sets
// apart by their code.
inline bool IsIdeograph(char32_t c) {
    return (c >= 0x3400 && c < 0xA000) || (c >= 0xF900 && c < 0xFB00) ||
           (c >= 0x20000 && c < 0x40000);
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
