// Keys of texts of simple units, written as ICU writes them: which units are simple
// under a collator, found when the program is built, and the writer that uses it.
//
// A simple unit is one ICU weighs as one collation element whatever stands around
// it: a primary weight and the secondary and tertiary weights of the letter a, no
// combining class (so that no contraction reaches past it to a mark), and part of
// no contraction or prefix mapping but where the units of the pair that starts one
// meet. ICU's key for a run of them is their primaries, each lead byte left out
// where it is the lead byte of the primary that began the run and that lead byte is
// compressible, a run ended by 03 or FF as the primary after it is lower or higher
// than the one that began it; then 01 and the other levels, which hold nothing but
// the count of common weights, and so depend on the count of units alone. Units
// that weigh nothing at all (the joiner the key maker parts letters with) add to no
// level.
#include "IcuText/IcuText.h"

#include <algorithm>
#include <cstring>

#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

namespace platform::icu_text {
namespace {

constexpr std::uint8_t kLevelSeparator = 0x01; // never a byte of a primary weight
constexpr std::uint8_t kRunEndLower = 0x03, kRunEndHigher = 0xFF;
constexpr UChar kJoiner = 0x034F;

std::vector<std::uint8_t> KeyOf(const UCollator* collator, const UChar* text, int32_t length) {
    std::vector<std::uint8_t> key(std::size_t(length) * 8 + 32);
    const int32_t size = ucol_getSortKey(collator, text, length, key.data(), int32_t(key.size()));
    key.resize(std::size_t(size));
    return key;
}

std::size_t PrimaryBytes(const std::vector<std::uint8_t>& key) {
    return std::size_t(std::find(key.begin(), key.end(), kLevelSeparator) - key.begin());
}

} // namespace

bool FindSimpleUnits(const UCollator* collator, FoundSimpleUnits& found, UErrorCode& status) {
    found = {};
    SimpleUnits& units = found.units;
    if (U_FAILURE(status))
        return false;
    USet* strings = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, strings, nullptr, true, &status);
    UChar text[64];
    for (int32_t item = 0; U_SUCCESS(status) && item < uset_getItemCount(strings); ++item) {
        UChar32 start, end;
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(strings, item, &start, &end, text, 64, &itemStatus);
        // A pair out of the range, or a surrogate, is never met in a simple text.
        if (U_FAILURE(itemStatus) || length < 2 || text[0] >= kSimpleUnitRange ||
            text[1] >= kSimpleUnitRange)
            continue;
        found.pairs.push_back(std::uint32_t(text[0]) << 16 | text[1]);
    }
    uset_close(strings);
    if (U_FAILURE(status))
        return false;
    std::sort(found.pairs.begin(), found.pairs.end());
    found.pairs.erase(std::unique(found.pairs.begin(), found.pairs.end()), found.pairs.end());
    const auto pair = [&](UChar first, UChar second) {
        return std::binary_search(found.pairs.begin(), found.pairs.end(),
                                  std::uint32_t(first) << 16 | second);
    };

    const std::vector<std::uint8_t> nothing = KeyOf(collator, nullptr, 0);
    const UChar letter = u'a';
    const std::vector<std::uint8_t> ofLetter = KeyOf(collator, &letter, 1);
    const std::size_t letterPrimary = PrimaryBytes(ofLetter);
    for (UChar unit = 0; unit < kSimpleUnitRange; ++unit) {
        if (U16_IS_SURROGATE(unit) || u_getCombiningClass(unit) != 0)
            continue;
        const std::vector<std::uint8_t> key = KeyOf(collator, &unit, 1);
        if (key == nothing) {
            units.primaries[unit] = kIgnorableUnit;
            continue;
        }
        const std::size_t bytes = PrimaryBytes(key);
        if (bytes == 0 || bytes > 4 || bytes == key.size() ||
            !std::equal(key.begin() + std::ptrdiff_t(bytes), key.end(),
                        ofLetter.begin() + std::ptrdiff_t(letterPrimary), ofLetter.end()))
            continue;
        std::uint32_t primary = 0;
        for (std::size_t i = 0; i < 4; ++i)
            primary = primary << 8 | (i < bytes ? key[i] : 0u);
        units.primaries[unit] = primary;
    }
    // Whether a lead byte is compressible: the unit twice, or with the joiner between
    // where the two would be a pair, gives its lead byte once or twice.
    const bool joinerIgnorable = units.primaries[kJoiner] == kIgnorableUnit;
    for (UChar unit = 0; unit < kSimpleUnitRange; ++unit) {
        if (units.primaries[unit] <= kIgnorableUnit)
            continue;
        const bool apart = pair(unit, unit);
        const UChar twice[3] = {unit, apart ? kJoiner : unit, unit};
        const std::vector<std::uint8_t> one = KeyOf(collator, &unit, 1);
        const std::vector<std::uint8_t> two = KeyOf(collator, twice, apart ? 3 : 2);
        const auto primaryEnd = one.begin() + std::ptrdiff_t(PrimaryBytes(one));
        std::vector<std::uint8_t> whole(one.begin(), primaryEnd),
            compressed(one.begin(), primaryEnd);
        whole.insert(whole.end(), one.begin(), primaryEnd);
        compressed.insert(compressed.end(), one.begin() + 1, primaryEnd);
        const std::vector<std::uint8_t> primaries(two.begin(),
                                                  two.begin() + std::ptrdiff_t(PrimaryBytes(two)));
        if (apart && !joinerIgnorable)
            units.primaries[unit] = 0;
        else if (primaries == compressed)
            units.flags[unit] |= kCompressiblePrimary;
        else if (primaries != whole)
            units.primaries[unit] = 0;
    }
    // Only pairs of units that are both simple or ignorable need looking for: at any
    // other unit the key is ICU's anyway.
    std::erase_if(found.pairs, [&](std::uint32_t pair) {
        return units.primaries[pair >> 16] == 0 || units.primaries[pair & 0xFFFF] == 0;
    });
    for (std::uint32_t pair : found.pairs)
        units.flags[pair >> 16] |= kStartsPair;
    for (UChar unit = 0; unit < kSimpleUnitRange && units.reference == 0; ++unit)
        if (units.primaries[unit] > kIgnorableUnit && (units.flags[unit] & kStartsPair) == 0)
            units.reference = unit;
    UVersionInfo version;
    ucol_getVersion(collator, version);
    std::copy(version, version + 4, units.version);
    return units.reference != 0;
}

SimpleKeys::SimpleKeys(const SimpleUnits* simple, const UCollator* collator) {
    if (simple == nullptr)
        return;
    UVersionInfo version;
    ucol_getVersion(collator, version);
    if (std::memcmp(version, simple->version, sizeof version) == 0)
        units = simple;
}

bool SimpleKeys::StartsPair(char16_t first, char16_t second) const {
    return std::binary_search(units->pairs.begin(), units->pairs.end(),
                              std::uint32_t(first) << 16 | second);
}

bool SimpleKeys::Append(const UCollator* collator, const UChar* text, std::size_t length,
                        std::vector<std::uint8_t>& out) {
    if (units == nullptr || length > kSimpleKeyUnits)
        return false;
    const std::size_t start = out.size();
    out.resize(start + length * 5); // a run's end and four bytes of primary, at most
    std::uint8_t* const from = out.data() + start;
    std::uint8_t* at = from;
    std::uint32_t run = 0; // the compressible primary that began the run, 0 for none
    std::size_t count = 0;
    bool startsPair = false; // the unit before starts a pair
    for (std::size_t i = 0; i < length; ++i) {
        const UChar unit = text[i];
        const std::uint32_t primary = unit < kSimpleUnitRange ? units->primaries[unit] : 0;
        if (primary == 0 || (startsPair && StartsPair(text[i - 1], unit))) {
            out.resize(start);
            return false;
        }
        const std::uint8_t flags = units->flags[unit];
        startsPair = (flags & kStartsPair) != 0;
        if (primary == kIgnorableUnit)
            continue;
        ++count;
        const std::uint8_t lead = std::uint8_t(primary >> 24);
        if ((flags & kCompressiblePrimary) == 0 || lead != run >> 24) {
            if (run != 0)
                *at++ = primary < run ? kRunEndLower : kRunEndHigher;
            *at++ = lead;
            run = (flags & kCompressiblePrimary) != 0 ? primary : 0;
        }
        if (const std::uint8_t second = std::uint8_t(primary >> 16); second != 0) {
            *at++ = second;
            if (const std::uint8_t third = std::uint8_t(primary >> 8); third != 0) {
                *at++ = third;
                if (const std::uint8_t fourth = std::uint8_t(primary); fourth != 0)
                    *at++ = fourth;
            }
        }
    }
    out.resize(start + std::size_t(at - from));
    if (levelsAt.empty())
        levelsAt.assign(kSimpleKeyUnits + 1, 0);
    if (levelsAt[count] == 0 && !AskLevels(collator, count)) {
        out.resize(start); // ICU's own call reports what failed
        return false;
    }
    const std::uint32_t entry = levelsAt[count];
    const auto levelsFrom = levels.begin() + std::ptrdiff_t(entry >> 8);
    out.insert(out.end(), levelsFrom, levelsFrom + std::ptrdiff_t(entry & 0xFF));
    return true;
}

bool SimpleKeys::AskLevels(const UCollator* collator, std::size_t count) {
    UChar text[kSimpleKeyUnits];
    std::fill_n(text, count, units->reference);
    std::uint8_t key[kSimpleKeyUnits * 4 + 64];
    const int32_t length =
        ucol_getSortKey(collator, text, int32_t(count), key, int32_t(sizeof key));
    if (length <= 0 || std::size_t(length) > sizeof key)
        return false;
    const std::uint8_t* const end = key + length;
    const std::uint8_t* separator = std::find<const std::uint8_t*>(key, end, kLevelSeparator);
    const std::size_t size = std::size_t(end - separator);
    if (size == 0 || size > 0xFF)
        return false;
    levelsAt[count] = std::uint32_t(levels.size() << 8 | size);
    levels.insert(levels.end(), separator, end);
    return true;
}

} // namespace platform::icu_text
