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
#include <string>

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

bool FindSimpleUnits(const UCollator* collator, SimpleUnits& units, UErrorCode& status) {
    units = {};
    if (U_FAILURE(status))
        return false;
    std::vector<std::uint32_t> pairs;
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
        pairs.push_back(std::uint32_t(text[0]) << 16 | text[1]);
    }
    uset_close(strings);
    if (U_FAILURE(status))
        return false;
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    const auto pair = [&](UChar first, UChar second) {
        return std::binary_search(pairs.begin(), pairs.end(), std::uint32_t(first) << 16 | second);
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
    std::erase_if(pairs, [&](std::uint32_t both) {
        return units.primaries[both >> 16] == 0 || units.primaries[both & 0xFFFF] == 0;
    });
    if (pairs.size() > SimpleUnits::kMostPairs)
        return false;
    std::copy(pairs.begin(), pairs.end(), units.pairs);
    units.pairCount = std::uint32_t(pairs.size());
    for (std::uint32_t both : pairs)
        units.flags[both >> 16] |= kStartsPair;

    // The levels after the primaries, asked of runs of a simple unit that starts no pair.
    UChar reference = 0;
    for (UChar unit = 0; unit < kSimpleUnitRange && reference == 0; ++unit)
        if (units.primaries[unit] > kIgnorableUnit && (units.flags[unit] & kStartsPair) == 0)
            reference = unit;
    if (reference == 0)
        return false;
    std::size_t size = 0;
    for (std::size_t count = 0; count <= kSimpleKeyUnits; ++count) {
        const std::u16string run(count, char16_t(reference));
        const std::vector<std::uint8_t> key =
            KeyOf(collator, reinterpret_cast<const UChar*>(run.data()), int32_t(count));
        const auto levels = key.begin() + std::ptrdiff_t(PrimaryBytes(key));
        const std::size_t bytes = std::size_t(key.end() - levels);
        if (bytes == 0 || size + bytes > SimpleUnits::kMostLevelBytes)
            return false;
        units.levelsAt[count] = std::uint16_t(size);
        std::copy(levels, key.end(), units.levels + size);
        size += bytes;
    }
    units.levelsAt[kSimpleKeyUnits + 1] = std::uint16_t(size);
    UVersionInfo version;
    ucol_getVersion(collator, version);
    std::copy(version, version + 4, units.version);
    return U_SUCCESS(status);
}

const SimpleUnits* SimpleUnitsFor(const SimpleUnits* units, const UCollator* collator) {
    if (units == nullptr)
        return nullptr;
    UVersionInfo version;
    ucol_getVersion(collator, version);
    return std::memcmp(version, units->version, sizeof version) == 0 ? units : nullptr;
}

bool AppendSimpleKey(const SimpleUnits& units, const UChar* text, std::size_t length,
                     std::vector<std::uint8_t>& out) {
    if (length > kSimpleKeyUnits)
        return false;
    std::uint8_t bytes[kSimpleKeyUnits * 5]; // a run's end and four bytes of primary, at most
    std::uint8_t* at = bytes;
    std::uint32_t run = 0; // the compressible primary that began the run, 0 for none
    std::size_t count = 0;
    bool startsPair = false; // the unit before starts a pair
    for (std::size_t i = 0; i < length; ++i) {
        const UChar unit = text[i];
        const std::uint32_t primary = unit < kSimpleUnitRange ? units.primaries[unit] : 0;
        if (primary == 0 ||
            (startsPair && std::binary_search(units.pairs, units.pairs + units.pairCount,
                                              std::uint32_t(text[i - 1]) << 16 | unit)))
            return false;
        const std::uint8_t flags = units.flags[unit];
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
    const std::uint8_t* const levels = units.levels + units.levelsAt[count];
    const std::size_t levelBytes = std::size_t(units.levelsAt[count + 1] - units.levelsAt[count]);
    const std::size_t primaryBytes = std::size_t(at - bytes);
    const std::size_t start = out.size();
    out.resize(start + primaryBytes + levelBytes);
    std::memcpy(out.data() + start, bytes, primaryBytes);
    std::memcpy(out.data() + start + primaryBytes, levels, levelBytes);
    return true;
}

} // namespace platform::icu_text
