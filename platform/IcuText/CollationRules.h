// The collation data derived from the Windows order: its types, and the tables that
// generated/CollationRules.cpp defines (written by tools/collation/derive_rules.py; its
// stamp names the ICU it was derived with, which the build compares with its own).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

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

// A locale's order as the program reads it: plain data with offsets into the pools
// below in place of pointers, so that the table needs no relocation when the
// program starts.
constexpr std::size_t kLocaleNameSize = 12; // with the closing NUL
struct PoolSlice {
    std::uint32_t at, size;
};
struct LocaleOrder {
    char name[kLocaleNameSize];      // as the system names it: fr-FR
    char icuLocale[kLocaleNameSize]; // whose ICU tailoring applies beneath the rules
    bool backwards;                  // accents count from the end of the line
    PoolSlice wordSort;              // changes to kWordSortWeights
    PoolSlice lengthMarks;           // besides ー and ｰ
    PoolSlice rules; // what still differs from the default table and ICU's tailoring
};

// The default table's word-sort characters, sorted by character.
extern const std::span<const WordSortWeight> kWordSortWeights;
// Sorted by character.
extern const std::span<const PlaceCount> kPlaceCounts;
// A character the system weighs as one primary with an accent of its own, which ICU
// holds inside the character (U+0080, the heavy box drawings): the key maker hands ICU
// `base`, weighed with that primary and no accent, and the stand-in for the accent's
// sum after it, so that marks before and after the character count as on an accented
// letter. Sorted by character.
struct OwnAccent {
    char32_t character, base;
    std::uint8_t accent;
};
extern const std::span<const OwnAccent> kOwnAccents;
// The characters weighed not at all, sorted.
extern const std::span<const char32_t> kIgnored;
// The characters case folding leaves as they are.
extern const std::span<const char32_t> kUnfolded;
// The locales whose order differs from the default table's, by name, and the pools
// their slices lie in.
extern const std::span<const LocaleOrder> kLocaleOrders;
extern const std::span<const WordSortWeight> kLocaleWordSort;
extern const std::span<const char32_t> kLocaleLengthMarks;
extern const std::span<const char> kLocaleRules;
inline std::span<const WordSortWeight> WordSortOf(const LocaleOrder& order) {
    return kLocaleWordSort.subspan(order.wordSort.at, order.wordSort.size);
}
inline std::u32string_view LengthMarksOf(const LocaleOrder& order) {
    return {kLocaleLengthMarks.data() + order.lengthMarks.at, order.lengthMarks.size};
}
inline std::string_view RulesOf(const LocaleOrder& order) {
    return {kLocaleRules.data() + order.rules.at, order.rules.size};
}
// ICU's script order option, applied after all the rules.
extern const char* const kScriptOrder;
// The default table, as rules over ICU's root order.
extern const char* const kDefaultRules;

// A locale's order as generated/CollationRules.cpp writes it, with pointers, which
// only the compiler reads: PackLocaleOrders lays such a table out as LocaleOrder.
struct LocaleSource {
    const char* name;
    const char* icuLocale;
    bool backwards;
    std::span<const WordSortWeight> wordSort;
    const char32_t* lengthMarks;
    const char* rules;
};

template <class Unit> constexpr std::uint32_t LengthOf(const Unit* text) {
    std::uint32_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

template <std::size_t Count, std::size_t WordSort, std::size_t LengthMarks, std::size_t Rules>
struct PackedLocaleOrders {
    std::array<LocaleOrder, Count> orders;
    std::array<WordSortWeight, WordSort> wordSort;
    std::array<char32_t, LengthMarks> lengthMarks;
    std::array<char, Rules> rules;
};

// Called where the table does not fit the layout, which stops the compiler
// evaluating it: a name too long for its array, or names out of order or without
// a language before a '-', which FindLocaleOrder's search needs.
void LocaleTableUnfit();

template <const auto& kSource> consteval auto PackLocaleOrders() {
    constexpr std::array<std::size_t, 3> sizes = [] {
        std::array<std::size_t, 3> total{};
        for (const LocaleSource& order : kSource) {
            total[0] += order.wordSort.size();
            total[1] += LengthOf(order.lengthMarks);
            total[2] += LengthOf(order.rules);
        }
        return total;
    }();
    PackedLocaleOrders<std::size(kSource), sizes[0], sizes[1], sizes[2]> packed{};
    std::array<std::uint32_t, 3> at{};
    auto copyName = [](const char* from, char* to) {
        if (LengthOf(from) >= kLocaleNameSize)
            LocaleTableUnfit();
        for (std::size_t i = 0; from[i] != 0; ++i)
            to[i] = from[i];
    };
    for (std::size_t i = 0; i < std::size(kSource); ++i) {
        const LocaleSource& from = kSource[i];
        const std::string_view name = from.name;
        if (name.find('-') == 0 || name.find('-') == name.npos ||
            (i > 0 && std::string_view(kSource[i - 1].name) >= name))
            LocaleTableUnfit();
        LocaleOrder& to = packed.orders[i];
        copyName(from.name, to.name);
        copyName(from.icuLocale, to.icuLocale);
        to.backwards = from.backwards;
        to.wordSort = {at[0], std::uint32_t(from.wordSort.size())};
        for (const WordSortWeight& weight : from.wordSort)
            packed.wordSort[at[0]++] = weight;
        to.lengthMarks = {at[1], LengthOf(from.lengthMarks)};
        for (const char32_t* mark = from.lengthMarks; *mark != 0; ++mark)
            packed.lengthMarks[at[1]++] = *mark;
        to.rules = {at[2], LengthOf(from.rules)};
        for (const char* unit = from.rules; *unit != 0; ++unit)
            packed.rules[at[2]++] = *unit;
    }
    return packed;
}

} // namespace platform::icu_text
