// The character classes of CharacterClasses.h that look in the generated tables or
// ask ICU.
#include "IcuText/CharacterClasses.h"

#include <algorithm>

#include <unicode/uchar.h>

namespace platform::icu_text {

char32_t VoicedMarkFor(char32_t c) {
    switch (c) {
    case 0x3099:
    case 0x309B:
        return 0xFF9E;
    case 0x309A:
    case 0x309C:
        return 0xFF9F;
    // The half-width marks U+FF9E and U+FF9F come through here unchanged, which is why
    // IsVoicedMark holds for them too.
    default:
        return c;
    }
}

const LoneMark* LoneMarkOf(char32_t c) {
    // The two bounds must stay the first and last marks of kLoneMarks, or an entry outside them is
    // never found.
    if (c < kFirstLoneMark || c > kLastLoneMark)
        return nullptr;
    auto at = std::lower_bound(std::begin(kLoneMarks), std::end(kLoneMarks), c,
                               [](const LoneMark& m, char32_t x) { return m.mark < x; });
    // The search stops at the first entry not below `c`, so a gap needs the second test: U+05BA
    // lands on U+05BB and gives nullptr.
    return at != std::end(kLoneMarks) && at->mark == c ? at : nullptr;
}

const OwnAccent* OwnAccentOf(char32_t c) {
    // The empty test must come first, since front() and back() are undefined on an empty table.
    if (kOwnAccents.empty() || c < kOwnAccents.front().character ||
        c > kOwnAccents.back().character)
        return nullptr;
    auto at = std::lower_bound(kOwnAccents.begin(), kOwnAccents.end(), c,
                               [](const OwnAccent& a, char32_t x) { return a.character < x; });
    return at != kOwnAccents.end() && at->character == c ? &*at : nullptr;
}

unsigned FirstHeavyMarkSum() {
    // Worked out once, at the first call. With no accent above kHeaviestOnLetter + 1 (0x93) it
    // stays 0x100, and HeldMarkSum then holds the sums 0x94 to 0xFF at 0x93.
    static const unsigned first = [] {
        unsigned lightest = kLastMarkSum + 1;
        for (const OwnAccent& own : kOwnAccents)
            if (own.accent > kHeaviestOnLetter + 1)
                lightest = std::min(lightest, unsigned(own.accent));
        return lightest;
    }();
    return first;
}

bool IsIgnored(char32_t c) {
    // Binary search needs kIgnored in ascending order.
    return std::binary_search(std::begin(kIgnored), std::end(kIgnored), c);
}

char32_t SimpleFold(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (HasNoLetterCase(c))
        return c;
    return char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT));
}

char32_t Fold(char32_t c) {
    // The test comes before folding, as kUnfolded lists characters in their unfolded form.
    if (c >= 0x80 && !HasNoLetterCase(c))
        for (char32_t unfolded : kUnfolded)
            if (unfolded == c)
                return c;
    return SimpleFold(c);
}

std::uint32_t DefaultPlaceCount(char32_t c) {
    switch (u_charType(UChar32(c))) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_FORMAT_CHAR:
    case U_CONTROL_CHAR:
        return 0;
    default:
        return 1;
    }
}

std::uint32_t PlaceCountOf(char32_t c) {
    // This must precede the default count, which would give a tab 0 as a control character.
    if (c < 0x80) // as WeighAscii counts it
        return 1;
    auto at = std::lower_bound(std::begin(kPlaceCounts), std::end(kPlaceCounts), c,
                               [](const PlaceCount& p, char32_t x) { return p.character < x; });
    if (at != std::end(kPlaceCounts) && at->character == c)
        return at->count;
    return DefaultPlaceCount(c);
}

std::vector<WordSortWeight> WordSortWeightsOf(const LocaleOrder* order) {
    std::vector<WordSortWeight> all(std::begin(kWordSortWeights), std::end(kWordSortWeights));
    if (order != nullptr) {
        for (const WordSortWeight& change : WordSortOf(*order)) {
            auto same = std::find_if(all.begin(), all.end(), [&](const WordSortWeight& w) {
                return w.character == change.character;
            });
            // The order's entry displaces the default one, and a weight of 0 only removes it. If
            // an order lists a character twice, the later entry wins.
            if (same != all.end())
                all.erase(same);
            if (change.weight != 0)
                all.push_back(change);
        }
    }
    return all;
}

} // namespace platform::icu_text
