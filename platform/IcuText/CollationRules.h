// The collation data derived from the Windows order: its types, and the tables that
// generated/CollationRules.cpp defines (written by tools/collation/derive_rules.py; its
// stamp names the ICU it was derived with, which the build compares with its own).
#pragma once

#include <cstdint>
#include <span>

namespace platform::icu_text {

// A character that word sort weighs only as a last tie-break: the hyphen, the
// apostrophe, control characters. Weight 0 takes a character out of the default
// table's list, for a locale that weighs it like any other.
struct WordSortWeight {
    char32_t character;
    std::uint16_t weight;
};

// The place of a word-sort character is the number of weighed characters before
// it; these characters count other than one (æ counts two, as a e).
struct PlaceCount {
    char32_t character;
    std::uint8_t count;
};

struct LocaleOrder {
    const char* name;                         // as the system names it: fr-FR
    const char* icuLocale;                    // whose ICU tailoring applies beneath the rules
    bool backwards;                           // accents count from the end of the line
    std::span<const WordSortWeight> wordSort; // changes to kWordSortWeights
    const char32_t* lengthMarks;              // besides ー and ｰ
    const char* rules; // what still differs from the default table and ICU's tailoring
};

// The default table's word-sort characters, sorted by character.
extern const std::span<const WordSortWeight> kWordSortWeights;
// Sorted by character.
extern const std::span<const PlaceCount> kPlaceCounts;
// The characters weighed not at all, sorted.
extern const std::span<const char32_t> kIgnored;
// The characters case folding leaves as they are.
extern const std::span<const char32_t> kUnfolded;
// The locales whose order differs from the default table's, by name.
extern const std::span<const LocaleOrder> kLocaleOrders;
// ICU's script order option, applied after all the rules.
extern const char* const kScriptOrder;
// The default table, as rules over ICU's root order.
extern const char* const kDefaultRules;

} // namespace platform::icu_text
