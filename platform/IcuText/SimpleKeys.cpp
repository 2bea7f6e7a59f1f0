// Keys of texts of simple units and accents, written as ICU writes them: which units
// those are under a collator, found when the program is built, and the writer that
// uses it.
//
// A simple unit is one ICU weighs as one collation element whatever stands around
// it: a primary weight and the secondary and tertiary weights of the letter a (past
// the first range, any tertiary weight above that one), no combining class, and part
// of no contraction or prefix mapping but where the units of the pair that starts one
// meet. An accent is a unit of a combining class that
// ICU weighs as one element with a secondary weight alone and the common tertiary
// weight. Past the first range, where the key maker hands ICU kana as full-size
// hiragana, a composed unit (kana with a voiced mark) is weighed as its letter and its
// accent, which is how ICU weighs it. In the first range, an expanded unit (ß, æ) is
// weighed as the two elements ICU gives it, each a simple unit's primary with, in place
// of a common weight, a secondary or tertiary weight of its own as an accent's or a
// full-width form's is written. ICU writes a key level by level:
// - the primaries, each lead byte left out where it is the lead byte of the primary
//   that began the run and that lead byte is compressible, a run ended by 03 or FF as
//   the primary after it is lower or higher than the one that began it;
// - 01 and the secondaries: each run of common weights as a byte for each 33 and one
//   more, which tell whether the weight after the run is lower or higher, and each
//   accent's weight; where the order counts accents from the end, the same of the
//   text turned round;
// - 01 and the tertiaries: all common, which depend on the count of units alone, but
//   for the units past the range that have a tertiary weight of their own above the
//   common one (full-width forms, CJK punctuation), each written after the bytes for
//   the run of common weights before it, as the accents are;
// and 00. Units that weigh nothing at all (the joiner the key maker parts letters
// with) add to no level. ICU's bytes for runs of every length are asked when the
// program is built, not worked out here.
#include "IcuText/IcuText.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>
#include <unicode/uversion.h>

namespace platform::icu_text {
namespace {

constexpr std::uint8_t kLevelSeparator = 0x01; // never a byte of a primary weight
constexpr std::uint8_t kRunEndLower = 0x03, kRunEndHigher = 0xFF;
// The lead byte of the primary of U+FFFE, before which ICU ends a run with no byte.
constexpr std::uint8_t kMergeSeparator = 0x02;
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

bool AreIcusKeys(const UCollator* collator, const SimpleTables& tables,
                 const std::vector<std::u16string>& texts) {
    std::vector<std::uint8_t> key;
    for (const std::u16string& text : texts) {
        const auto units = reinterpret_cast<const UChar*>(text.data());
        key.clear();
        if (AppendSimpleKey(tables, units, text.size(), key) &&
            key != KeyOf(collator, units, int32_t(text.size())))
            return false;
    }
    return true;
}

// The units of the first range that ICU weighs as two elements, each the primary of a
// simple unit with a secondary weight in place of the common one, or a tertiary weight
// above the common one, or both: ß, æ and œ under most orders. Each element's primary
// is found by asking the key of two simple units whose primaries are the unit's, its
// weights by trying those its key holds, and the unit is kept only where the writer
// then gives ICU's keys for texts that reach each of its rules with the unit: beside
// every simple unit, the accents and the joiner, after and before runs of every length,
// and repeated up to the longest written.
void FindExpandedUnits(const UCollator* collator, const std::vector<bool>& paired, UChar reference,
                       SimpleUnits& units, const SimpleLevels& levels,
                       const std::vector<SimpleBlock>& blocks) {
    const SimpleTables tables{&units, &levels, blocks.data()};
    std::vector<UChar> letters, accents;
    for (UChar unit = 0; unit < kSimpleUnitRange; ++unit) {
        if (units.primaries[unit] > kIgnorableUnit)
            letters.push_back(unit);
        if (units.accents[unit] != 0)
            accents.push_back(unit);
    }
    const auto primaryBytes = [](const std::vector<std::uint8_t>& key) {
        return std::vector<std::uint8_t>(key.begin(),
                                         key.begin() + std::ptrdiff_t(PrimaryBytes(key)));
    };
    std::size_t place = 1;
    for (UChar unit = 0; unit < kSimpleUnitRange && place < SimpleUnits::kMostExpansions; ++unit) {
        if (U16_IS_SURROGATE(unit) || units.primaries[unit] != 0 || units.accents[unit] != 0 ||
            paired[unit] || levels.leadClasses[unit] != 0 || levels.trailClasses[unit] != 0)
            continue;
        const std::vector<std::uint8_t> key = KeyOf(collator, &unit, 1);
        const std::vector<std::uint8_t> primaries = primaryBytes(key);
        if (primaries.empty() || primaries.size() + 3 > key.size() || key.back() != 0)
            continue;
        // The weights after the primaries: those of each level, each byte a weight.
        const auto secondaries = key.begin() + std::ptrdiff_t(primaries.size()) + 1;
        const auto tertiaries = std::find(secondaries, key.end(), kLevelSeparator);
        if (tertiaries == key.end())
            continue;
        std::vector<std::uint16_t> secondaryTried = {0}, tertiaryTried = {0};
        for (auto byte = secondaries; byte != tertiaries; ++byte)
            if (std::uint16_t(*byte << 8) != levels.commonSecondary)
                secondaryTried.push_back(std::uint16_t(*byte << 8));
        for (auto byte = tertiaries + 1; byte + 1 < key.end(); ++byte)
            tertiaryTried.push_back(std::uint16_t(*byte << 8));
        if (secondaryTried.size() > 3 || tertiaryTried.size() > 3)
            continue;
        const std::size_t at = 2 * place;
        units.flags[unit] = std::uint8_t(place << kMarkShift);
        const std::u16string alone(1, char16_t(unit));
        bool found = false;
        for (std::size_t x = 0; x < letters.size() && !found; ++x) {
            const std::vector<std::uint8_t> first = primaryBytes(KeyOf(collator, &letters[x], 1));
            if (first.size() > primaries.size() ||
                !std::equal(first.begin(), first.end(), primaries.begin()))
                continue;
            for (std::size_t y = 0; y < letters.size() && !found; ++y) {
                const UChar both[2] = {letters[x], letters[y]};
                if (primaryBytes(KeyOf(collator, both, 2)) != primaries)
                    continue;
                units.expansionPrimaries[at] = units.primaries[both[0]];
                units.expansionPrimaries[at + 1] = units.primaries[both[1]];
                units.expansionFlags[at] = units.flags[both[0]] & kCompressiblePrimary;
                units.expansionFlags[at + 1] = units.flags[both[1]] & kCompressiblePrimary;
                for (std::size_t tried = 0; tried < 81 && !found; ++tried) {
                    const std::size_t picks[4] = {tried % 3, tried / 3 % 3, tried / 9 % 3,
                                                  tried / 27};
                    if (picks[0] >= secondaryTried.size() || picks[1] >= secondaryTried.size() ||
                        picks[2] >= tertiaryTried.size() || picks[3] >= tertiaryTried.size())
                        continue;
                    units.expansionSecondaries[at] = secondaryTried[picks[0]];
                    units.expansionSecondaries[at + 1] = secondaryTried[picks[1]];
                    units.expansionTertiaries[at] = tertiaryTried[picks[2]];
                    units.expansionTertiaries[at + 1] = tertiaryTried[picks[3]];
                    found = AreIcusKeys(collator, tables, std::vector<std::u16string>(1, alone));
                }
            }
        }
        if (found) {
            std::vector<std::u16string> texts;
            const auto add = [&](std::initializer_list<std::u16string_view> parts) {
                std::u16string& text = texts.emplace_back();
                for (const std::u16string_view part : parts)
                    text.append(part);
            };
            const std::u16string_view one(reinterpret_cast<const char16_t*>(&unit), 1),
                joiner(reinterpret_cast<const char16_t*>(&kJoiner), 1),
                before(reinterpret_cast<const char16_t*>(&reference), 1);
            add({one, one});
            add({one, joiner, one});
            add({std::u16string(kSimpleKeyUnits / 2, char16_t(unit))});
            for (const UChar& letter : letters) {
                const std::u16string_view other(reinterpret_cast<const char16_t*>(&letter), 1);
                add({one, other});
                add({other, one});
                add({other, one, other, one});
            }
            for (const UChar& accent : accents) {
                const std::u16string_view mark(reinterpret_cast<const char16_t*>(&accent), 1);
                add({one, mark});
                add({mark, one});
                add({before, one, mark});
                add({one, before, mark});
                add({one, mark, one});
            }
            for (std::size_t count = 0; count < kSimpleKeyUnits; count += 1 + count / 8) {
                const std::u16string run(count, char16_t(reference));
                add({run, one});
                add({one, run});
                add({run, one, run});
                add({one, run, one});
                if (!accents.empty()) {
                    const std::u16string_view last(
                        reinterpret_cast<const char16_t*>(&accents.back()), 1),
                        first(reinterpret_cast<const char16_t*>(&accents.front()), 1);
                    add({run, last, one});
                    add({one, run, last});
                    add({one, first, run});
                }
            }
            found = AreIcusKeys(collator, tables, texts);
        }
        if (!found) {
            units.flags[unit] = 0;
            units.expansionPrimaries[at] = units.expansionPrimaries[at + 1] = 0;
            units.expansionFlags[at] = units.expansionFlags[at + 1] = 0;
            units.expansionSecondaries[at] = units.expansionSecondaries[at + 1] = 0;
            units.expansionTertiaries[at] = units.expansionTertiaries[at + 1] = 0;
            continue;
        }
        ++place;
    }
}

} // namespace

bool FindSimpleUnits(const UCollator* collator, SimpleUnits& units, SimpleLevels& levels,
                     std::vector<SimpleBlock>& blocks, UErrorCode& status) {
    units = {};
    levels = {};
    blocks.clear();
    if (U_FAILURE(status))
        return false;
    std::vector<std::uint32_t> pairs;
    // The contractions and prefix mappings whose first two units are not both in the
    // range, which the blocks past it keep apart otherwise.
    std::vector<std::u16string> wideStrings;
    USet* strings = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, strings, nullptr, true, &status);
    UChar text[64];
    for (int32_t item = 0; U_SUCCESS(status) && item < uset_getItemCount(strings); ++item) {
        UChar32 start, end;
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(strings, item, &start, &end, text, 64, &itemStatus);
        // A pair out of the range, or a surrogate, is never met in a simple text.
        if (U_FAILURE(itemStatus) || length < 2)
            continue;
        if (text[1] >= kSimpleUnitRange || text[0] >= kSimpleUnitRange) {
            wideStrings.emplace_back(reinterpret_cast<const char16_t*>(text), std::size_t(length));
            continue;
        }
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
    // The letter's levels: 01, its one common secondary byte, and from the next 01 on
    // the tertiaries, which an accent alone has too.
    if (ofLetter.size() < letterPrimary + 4 || ofLetter[letterPrimary + 2] != kLevelSeparator)
        return false;
    levels.commonSecondary = std::uint32_t(ofLetter[letterPrimary + 1]) << 8;
    const auto letterTertiaries = ofLetter.begin() + std::ptrdiff_t(letterPrimary + 2);
    levels.backwards = ucol_getAttribute(collator, UCOL_FRENCH_COLLATION, &status) == UCOL_ON;
    // An accent's secondary weight (0 for none, or the common weight), from its key:
    // 01, the weight of one or two bytes, the tertiaries.
    const auto accentWeight = [&](const std::vector<std::uint8_t>& key) -> std::uint32_t {
        if (key.size() < 2 || key[0] != kLevelSeparator)
            return 0;
        const auto separator = std::find(key.begin() + 1, key.end(), kLevelSeparator);
        const std::size_t bytes = std::size_t(separator - key.begin()) - 1;
        if (bytes == 0 || bytes > 2 ||
            !std::equal(separator, key.end(), letterTertiaries, ofLetter.end()))
            return 0;
        return std::uint32_t(key[1]) << 8 | (bytes == 2 ? key[2] : 0u);
    };
    // A letter's primary from its key, kIgnorableUnit for none, 0 where it weighs
    // otherwise.
    const auto primaryOf = [&](const std::vector<std::uint8_t>& key) -> std::uint32_t {
        if (key == nothing)
            return kIgnorableUnit;
        const std::size_t bytes = PrimaryBytes(key);
        if (bytes == 0 || bytes > 4 || bytes == key.size() || key[0] <= kMergeSeparator ||
            !std::equal(key.begin() + std::ptrdiff_t(bytes), key.end(),
                        ofLetter.begin() + std::ptrdiff_t(letterPrimary), ofLetter.end()))
            return 0;
        std::uint32_t primary = 0;
        for (std::size_t i = 0; i < 4; ++i)
            primary = primary << 8 | (i < bytes ? key[i] : 0u);
        return primary;
    };
    for (UChar unit = 0; unit < kSimpleUnitRange; ++unit) {
        if (U16_IS_SURROGATE(unit))
            continue;
        levels.leadClasses[unit] =
            std::uint8_t(u_getIntPropertyValue(unit, UCHAR_LEAD_CANONICAL_COMBINING_CLASS));
        levels.trailClasses[unit] =
            std::uint8_t(u_getIntPropertyValue(unit, UCHAR_TRAIL_CANONICAL_COMBINING_CLASS));
        const std::vector<std::uint8_t> key = KeyOf(collator, &unit, 1);
        if (u_getCombiningClass(unit) != 0) {
            if (const std::uint32_t weight = accentWeight(key);
                weight != 0 && weight != levels.commonSecondary)
                units.accents[unit] = std::uint16_t(weight);
            continue;
        }
        if (levels.leadClasses[unit] == 0)
            units.primaries[unit] = primaryOf(key);
    }
    // Whether a lead byte is compressible: the unit twice, or with the joiner between
    // where the two would be a pair, gives its lead byte once or twice. False where it
    // is neither, which leaves the unit to ICU.
    const bool joinerIgnorable = units.primaries[kJoiner] == kIgnorableUnit;
    const auto findCompressible = [&](UChar unit, std::uint8_t& flags) {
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
            return false;
        if (primaries == compressed)
            flags |= kCompressiblePrimary;
        return primaries == compressed || primaries == whole;
    };
    for (UChar unit = 0; unit < kSimpleUnitRange; ++unit)
        if (units.primaries[unit] > kIgnorableUnit && !findCompressible(unit, units.flags[unit]))
            units.primaries[unit] = 0;
    // Only pairs of units that are all simple, ignorable or accents need looking for: at
    // any other unit the key is ICU's anyway. A pair that goes on with an accent may
    // reach past other accents to it.
    const auto known = [&](std::uint32_t unit) {
        return units.primaries[unit] != 0 || units.accents[unit] != 0;
    };
    // Which units are in a pair of any units, which an expanded unit never is.
    std::vector<bool> paired(kSimpleUnitRange);
    for (std::uint32_t both : pairs)
        paired[both >> 16] = paired[both & 0xFFFF] = true;
    for (const std::u16string& string : wideStrings)
        for (char16_t unit : string)
            if (unit < kSimpleUnitRange)
                paired[unit] = true;
    std::erase_if(pairs,
                  [&](std::uint32_t both) { return !known(both >> 16) || !known(both & 0xFFFF); });
    if (pairs.size() > SimpleUnits::kMostPairs)
        return false;
    std::copy(pairs.begin(), pairs.end(), units.pairs);
    units.pairCount = std::uint32_t(pairs.size());
    for (std::uint32_t both : pairs)
        units.flags[both >> 16] |=
            units.accents[both & 0xFFFF] != 0 ? kStartsPair | kStartsAccentPair : kStartsPair;

    // The levels after the primaries, asked of runs of a simple unit that starts no pair.
    UChar reference = 0;
    for (UChar unit = 0; unit < kSimpleUnitRange && reference == 0; ++unit)
        if (units.primaries[unit] > kIgnorableUnit && (units.flags[unit] & kStartsPair) == 0 &&
            levels.trailClasses[unit] == 0)
            reference = unit;
    if (reference == 0)
        return false;
    std::size_t size = 0;
    for (std::size_t count = 0; count <= kSimpleKeyUnits; ++count) {
        const std::u16string run(count, char16_t(reference));
        const std::vector<std::uint8_t> key =
            KeyOf(collator, reinterpret_cast<const UChar*>(run.data()), int32_t(count));
        const auto after = key.begin() + std::ptrdiff_t(PrimaryBytes(key));
        const std::size_t bytes = std::size_t(key.end() - after);
        // No run takes more bytes than it has weights: the room the writer makes.
        const auto secondariesEnd = std::find(after + 1, key.end(), kLevelSeparator);
        if (bytes == 0 || size + bytes > SimpleLevels::kMostLevelBytes ||
            std::size_t(secondariesEnd - after) > count + 1)
            return false;
        levels.levelsAt[count] = std::uint16_t(size);
        std::copy(after, key.end(), levels.levels + size);
        size += bytes;
    }
    levels.levelsAt[kSimpleKeyUnits + 1] = std::uint16_t(size);
    // The common secondaries before a higher weight, asked before an accent of one;
    // with none, no accent is written.
    UChar higher = 0;
    for (UChar unit = 0; unit < kSimpleUnitRange && higher == 0; ++unit)
        if (units.accents[unit] > levels.commonSecondary)
            higher = unit;
    if (higher == 0)
        std::fill(std::begin(units.accents), std::end(units.accents), 0);
    const std::size_t weightBytes = (units.accents[higher] & 0xFF) != 0 ? 2 : 1;
    size = 0;
    for (std::size_t count = 0; higher != 0 && count <= kSimpleKeyUnits; ++count) {
        // The accent after the run, or before it where ICU turns the secondaries round.
        std::u16string run(count, char16_t(reference));
        run.insert(levels.backwards != 0 ? run.begin() : run.end(), char16_t(higher));
        const std::vector<std::uint8_t> key =
            KeyOf(collator, reinterpret_cast<const UChar*>(run.data()), int32_t(run.size()));
        // 01, the run's bytes, the accent's weight, 01.
        const auto from = key.begin() + std::ptrdiff_t(PrimaryBytes(key)) + 1;
        const auto to = std::find(from, key.end(), kLevelSeparator);
        const std::size_t bytes = std::size_t(to - from);
        if (to == key.end() || bytes < weightBytes || bytes - weightBytes > count ||
            size + bytes - weightBytes > SimpleLevels::kMostHigherBytes)
            return false;
        levels.higherAt[count] = std::uint16_t(size);
        std::copy(from, to - std::ptrdiff_t(weightBytes), levels.higher + size);
        size += bytes - weightBytes;
    }
    levels.higherAt[kSimpleKeyUnits + 1] = std::uint16_t(size);

    // The blocks past the range: letters of no combining class, those with a tertiary
    // weight of their own above the common one too, and the units that are one of them
    // and an accent, which ICU weighs as it weighs the two.
    //
    // A letter's primary, from a key of it with the common secondary weight and a tertiary
    // weight above the common one, of one or two bytes, which is set; else 0.
    const std::uint8_t commonTertiary = ofLetter[letterPrimary + 3];
    const auto primaryAndTertiaryOf = [&](const std::vector<std::uint8_t>& key,
                                          std::uint16_t& tertiary) -> std::uint32_t {
        const std::size_t bytes = PrimaryBytes(key);
        if (bytes == 0 || bytes > 4 || key[0] <= kMergeSeparator ||
            (key.size() != bytes + 5 && key.size() != bytes + 6) ||
            key[bytes + 1] != ofLetter[letterPrimary + 1] || key[bytes + 2] != kLevelSeparator ||
            key[bytes + 3] <= commonTertiary || key.back() != 0 ||
            (key.size() == bytes + 6 && key[bytes + 4] <= kLevelSeparator))
            return 0;
        std::uint32_t primary = 0;
        for (std::size_t i = 0; i < 4; ++i)
            primary = primary << 8 | (i < bytes ? key[i] : 0u);
        tertiary =
            std::uint16_t(key[bytes + 3] << 8 | (key.size() == bytes + 6 ? key[bytes + 4] : 0));
        return primary;
    };
    // The place for a weight in `weights`, where `others` has none: one that has it
    // already, or the first free; 0 where there is none.
    const auto placeFor = [](const std::uint16_t* weights, const std::uint16_t* others,
                             std::uint16_t weight) -> std::size_t {
        for (std::size_t place = 1; place < SimpleUnits::kMostMarks; ++place)
            if (others[place] == 0 && (weights[place] == weight || weights[place] == 0))
                return place;
        return 0;
    };
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    for (std::size_t block = kSimpleUnitRange / kSimpleBlockUnits;
         U_SUCCESS(status) && block < std::size(units.blocks); ++block) {
        if (!IsWideSimpleBlock(block))
            continue;
        SimpleBlock found{};
        bool any = false;
        const auto simple = [&](UChar unit) {
            return u_getIntPropertyValue(unit, UCHAR_LEAD_CANONICAL_COMBINING_CLASS) == 0 &&
                   u_getIntPropertyValue(unit, UCHAR_TRAIL_CANONICAL_COMBINING_CLASS) == 0;
        };
        for (std::size_t low = 0; low < kSimpleBlockUnits; ++low) {
            const UChar unit = UChar(block * kSimpleBlockUnits + low);
            if (!simple(unit))
                continue;
            const std::vector<std::uint8_t> key = KeyOf(collator, &unit, 1);
            std::uint32_t primary = primaryOf(key);
            std::uint16_t tertiary = 0;
            if (primary == 0)
                primary = primaryAndTertiaryOf(key, tertiary);
            if (primary > kIgnorableUnit && !findCompressible(unit, found.flags[low]))
                primary = 0;
            if (primary != 0 && tertiary != 0) {
                if (const std::size_t place =
                        placeFor(units.tertiaries, units.markWeights, tertiary);
                    place != 0) {
                    units.tertiaries[place] = tertiary;
                    found.flags[low] = std::uint8_t(found.flags[low] | place << kMarkShift);
                } else {
                    primary = 0;
                }
            }
            found.primaries[low] = primary;
            any = any || primary != 0;
        }
        for (std::size_t low = 0; low < kSimpleBlockUnits && units.accents[higher] != 0; ++low) {
            // A composed unit: its decomposition a letter of the block and an accent
            // (none where no accent is written, higher being 0).
            const UChar unit = UChar(block * kSimpleBlockUnits + low);
            UChar parts[4];
            UErrorCode partStatus = U_ZERO_ERROR;
            // (Of a letter with no tertiary weight of its own.)
            if (found.primaries[low] != 0 ||
                u_getIntPropertyValue(unit, UCHAR_LEAD_CANONICAL_COMBINING_CLASS) != 0 ||
                unorm2_getDecomposition(nfd, unit, parts, 4, &partStatus) != 2 ||
                U_FAILURE(partStatus) || parts[0] / kSimpleBlockUnits != block ||
                found.primaries[parts[0] % kSimpleBlockUnits] <= kIgnorableUnit ||
                (found.flags[parts[0] % kSimpleBlockUnits] >> kMarkShift) != 0 ||
                u_getCombiningClass(parts[1]) == 0 ||
                KeyOf(collator, &unit, 1) != KeyOf(collator, parts, 2))
                continue;
            const std::uint32_t weight = accentWeight(KeyOf(collator, parts + 1, 1));
            const std::size_t place =
                weight == 0 || weight == levels.commonSecondary
                    ? 0
                    : placeFor(units.markWeights, units.tertiaries, std::uint16_t(weight));
            if (place == 0)
                continue;
            units.markWeights[place] = std::uint16_t(weight);
            found.primaries[low] = found.primaries[parts[0] % kSimpleBlockUnits];
            found.flags[low] = std::uint8_t(found.flags[parts[0] % kSimpleBlockUnits] |
                                            kStartsAccentPair | place << kMarkShift);
        }
        if (!any)
            continue;
        blocks.push_back(found);
        units.blocks[block] = std::uint16_t(blocks.size());
    }
    // ICU weighs a text that holds not all the units of a contraction or prefix
    // mapping as it weighs them one by one: of each whose units are all simple, the
    // last past the range is left to ICU. (Mostly a mark that a prefix mapping weighs
    // after kana; the others hold a unit that is never simple.)
    const auto wideAt = [&](UChar unit) -> SimpleBlock* {
        const std::uint16_t block = units.blocks[unit / kSimpleBlockUnits];
        return block == 0 ? nullptr : &blocks[block - 1u];
    };
    const auto simpleUnit = [&](UChar unit) {
        if (unit < kSimpleUnitRange)
            return units.primaries[unit] != 0 || units.accents[unit] != 0;
        const SimpleBlock* block = wideAt(unit);
        return block != nullptr && block->primaries[unit % kSimpleBlockUnits] != 0;
    };
    for (const std::u16string& string : wideStrings) {
        if (!std::all_of(string.begin(), string.end(), simpleUnit))
            continue;
        const UChar last = *std::find_if(string.rbegin(), string.rend(),
                                         [](char16_t unit) { return unit >= kSimpleUnitRange; });
        SimpleBlock& block = *wideAt(last);
        block.primaries[last % kSimpleBlockUnits] = 0;
        block.flags[last % kSimpleBlockUnits] = 0;
    }
    // The common tertiaries before a higher weight, asked before a unit of one; where
    // ICU writes them otherwise than the tables hold, the units with a tertiary weight of
    // their own are left to ICU.
    UChar tertiaryUnit = 0; // the first with a tertiary weight of its own
    for (std::size_t block = 0; block < std::size(units.blocks) && tertiaryUnit == 0; ++block)
        for (std::size_t low = 0; units.blocks[block] != 0 && low < kSimpleBlockUnits; ++low) {
            const SimpleBlock& found = blocks[units.blocks[block] - 1u];
            if (found.primaries[low] != 0 &&
                units.tertiaries[found.flags[low] >> kMarkShift] != 0) {
                tertiaryUnit = UChar(block * kSimpleBlockUnits + low);
                break;
            }
        }
    bool tertiariesFound = true;
    size = 0;
    for (std::size_t count = 0; tertiaryUnit != 0 && count <= kSimpleKeyUnits; ++count) {
        std::u16string run(count, char16_t(reference));
        run += char16_t(tertiaryUnit);
        const std::uint16_t tertiary =
            units.tertiaries[wideAt(tertiaryUnit)->flags[tertiaryUnit % kSimpleBlockUnits] >>
                             kMarkShift];
        const std::size_t weightBytes = (tertiary & 0xFF) != 0 ? 2 : 1;
        const std::vector<std::uint8_t> key =
            KeyOf(collator, reinterpret_cast<const UChar*>(run.data()), int32_t(run.size()));
        // 01, the tertiaries: the run's bytes and the unit's weight; 00.
        const auto secondaries = key.begin() + std::ptrdiff_t(PrimaryBytes(key));
        const auto from = secondaries == key.end()
                              ? key.end()
                              : std::find(secondaries + 1, key.end(), kLevelSeparator);
        const std::size_t bytes = from == key.end() ? 0 : std::size_t(key.end() - from) - 2;
        const std::uint8_t weight[2] = {std::uint8_t(tertiary >> 8), std::uint8_t(tertiary)};
        if (from == key.end() || key.back() != 0 || bytes < weightBytes ||
            bytes - weightBytes > count ||
            size + bytes - weightBytes > SimpleLevels::kMostHigherBytes ||
            !std::equal(weight, weight + weightBytes,
                        key.end() - 1 - std::ptrdiff_t(weightBytes))) {
            tertiariesFound = false;
            break;
        }
        levels.tertiaryHigherAt[count] = std::uint16_t(size);
        std::copy(from + 1, from + 1 + std::ptrdiff_t(bytes - weightBytes),
                  levels.tertiaryHigher + size);
        size += bytes - weightBytes;
    }
    levels.tertiaryHigherAt[kSimpleKeyUnits + 1] = std::uint16_t(size);
    if (!tertiariesFound) {
        for (SimpleBlock& block : blocks)
            for (std::size_t low = 0; low < kSimpleBlockUnits; ++low)
                if (units.tertiaries[block.flags[low] >> kMarkShift] != 0) {
                    block.primaries[low] = 0;
                    block.flags[low] = 0;
                }
        std::fill(std::begin(units.tertiaries), std::end(units.tertiaries), 0);
        std::fill(std::begin(levels.tertiaryHigherAt), std::end(levels.tertiaryHigherAt), 0);
        std::fill(std::begin(levels.tertiaryHigher), std::end(levels.tertiaryHigher), 0);
    }
    FindExpandedUnits(collator, paired, reference, units, levels, blocks);
    UVersionInfo version;
    ucol_getVersion(collator, version);
    std::copy(version, version + 4, units.version);
    u_getVersion(version);
    std::copy(version, version + 4, units.icu);
    return U_SUCCESS(status);
}

SimpleTables SimpleTablesFor(SimpleTables tables, const UCollator* collator) {
    if (tables.units == nullptr)
        return {};
    UVersionInfo version;
    ucol_getVersion(collator, version);
    return std::memcmp(version, tables.units->version, sizeof version) == 0 ? tables
                                                                            : SimpleTables{};
}

bool FoundWithRunningIcu(const SimpleTables& tables) {
    if (tables.units == nullptr)
        return false;
    UVersionInfo version;
    u_getVersion(version);
    return std::memcmp(version, tables.units->icu, sizeof version) == 0;
}

namespace {

// The secondaries ICU writes for a run of `count` common weights before a lower one or
// the level's end: those of the levels of `count` units.
void PutLowerRun(const SimpleLevels& levels, std::size_t count, std::uint8_t*& at) {
    const std::uint8_t* const from = levels.levels + levels.levelsAt[count] + 1;
    const std::uint8_t* const end = levels.levels + levels.levelsAt[count + 1];
    const std::uint8_t* const to = std::find(from, end, kLevelSeparator);
    at = std::copy(from, to, at);
}

} // namespace

bool AppendSimpleKey(const SimpleTables& tables, const UChar* text, std::size_t length,
                     std::vector<std::uint8_t>& out) {
    const SimpleUnits& units = *tables.units;
    const SimpleLevels& levels = *tables.levels;
    if (length > kSimpleKeyUnits)
        return false;
    // Each unit weighs two elements at most (an expanded unit), each a run's end and four
    // bytes of primary at most; what is past kSimpleKeyUnits elements is not written.
    constexpr std::size_t kMostElements = 2 * kSimpleKeyUnits;
    std::uint8_t bytes[kMostElements * 5];
    std::uint8_t* at = bytes;
    // Each secondary weight other than the common one (of an accent, or of an element of an
    // expanded unit), and the count of common weights before it.
    std::uint16_t weights[kMostElements], runs[kMostElements];
    // Each tertiary weight of a unit's own, and where the unit's weight is among those of
    // the letters and accents.
    std::uint16_t tertiaryWeights[kMostElements], tertiaryAt[kMostElements];
    std::size_t tertiaries = 0;
    std::uint32_t run = 0; // the compressible primary that began the run, 0 for none
    std::size_t count = 0, accents = 0, commons = 0; // commons: since the last accent
    // Of the accents' weights, those of elements with a primary, which count in `count`.
    std::size_t withPrimary = 0;
    std::uint8_t before = 0;     // the flags of the unit before
    std::uint8_t trailClass = 0; // of the unit before
    // A letter's primary, and the common weights it adds to the levels after.
    const auto putPrimary = [&](std::uint32_t primary, std::uint8_t flags) {
        ++count;
        ++commons;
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
    };
    for (std::size_t i = 0; i < length; ++i) {
        const UChar unit = text[i];
        if (unit >= kSimpleUnitRange) {
            // A letter of a block past the range, or one and its accent; it is part of
            // no pair, and what ICU would reorder is after an accent alone.
            const std::uint16_t index = units.blocks[unit / kSimpleBlockUnits];
            if (index == 0)
                return false;
            const SimpleBlock& block = tables.blocks[index - 1];
            const std::size_t low = unit % kSimpleBlockUnits;
            const std::uint32_t primary = block.primaries[low];
            if (primary == 0)
                return false;
            before = block.flags[low];
            trailClass = 0;
            if (primary != kIgnorableUnit)
                putPrimary(primary, before);
            // A composed unit's accent, or a tertiary weight of the unit's own.
            if (const std::size_t place = before >> kMarkShift; place != 0) {
                if (const std::uint16_t mark = units.markWeights[place]; mark != 0) {
                    weights[accents] = mark;
                    runs[accents++] = std::uint16_t(commons);
                    commons = 0;
                } else {
                    tertiaryWeights[tertiaries] = units.tertiaries[place];
                    tertiaryAt[tertiaries++] = std::uint16_t(count + accents - withPrimary - 1);
                }
            }
            continue;
        }
        const std::uint32_t primary = units.primaries[unit];
        if (primary == 0) {
            // An accent; after a unit that starts a pair with one, or out of canonical
            // order (which ICU would put right first), the key is ICU's to make.
            const std::uint32_t weight = units.accents[unit];
            if (weight == 0) {
                // Or an expanded unit: its two elements, each a primary, and a secondary
                // weight in place of the common one, or a tertiary weight of its own.
                const std::size_t place = 2u * (units.flags[unit] >> kMarkShift);
                if (place == 0)
                    return false;
                for (std::size_t element = place; element < place + 2; ++element) {
                    putPrimary(units.expansionPrimaries[element], units.expansionFlags[element]);
                    if (const std::uint16_t own = units.expansionSecondaries[element]; own != 0) {
                        weights[accents] = own;
                        runs[accents++] = std::uint16_t(commons - 1);
                        commons = 0;
                        ++withPrimary;
                    }
                    if (const std::uint16_t own = units.expansionTertiaries[element]; own != 0) {
                        tertiaryWeights[tertiaries] = own;
                        tertiaryAt[tertiaries++] = std::uint16_t(count + accents - withPrimary - 1);
                    }
                }
                before = units.flags[unit];
                trailClass = 0;
                continue;
            }
            if ((before & kStartsAccentPair) != 0 || levels.leadClasses[unit] < trailClass)
                return false;
            weights[accents] = std::uint16_t(weight);
            runs[accents++] = std::uint16_t(commons);
            commons = 0;
            before = units.flags[unit];
            trailClass = levels.trailClasses[unit];
            continue;
        }
        if ((before & kStartsPair) != 0 &&
            std::binary_search(units.pairs, units.pairs + units.pairCount,
                               std::uint32_t(text[i - 1]) << 16 | unit))
            return false;
        const std::uint8_t flags = units.flags[unit];
        before = flags;
        trailClass = levels.trailClasses[unit];
        if (primary == kIgnorableUnit)
            continue;
        putPrimary(primary, flags);
    }
    // A composed unit counts twice in the levels after the primaries, which go as far as
    // kSimpleKeyUnits.
    const std::size_t weighed = count + accents - withPrimary;
    if (weighed > kSimpleKeyUnits)
        return false;
    if (accents == 0 && tertiaries == 0) {
        // The levels of `count` units.
        const std::uint8_t* const after = levels.levels + levels.levelsAt[count];
        const std::size_t levelBytes =
            std::size_t(levels.levelsAt[count + 1] - levels.levelsAt[count]);
        out.insert(out.end(), bytes, at);
        out.insert(out.end(), after, after + levelBytes);
        return true;
    }
    // The levels of as many units as there are letters and accents, from their 01 and
    // from their tertiaries' 01.
    const auto levelsOf = [&](std::size_t units) { return levels.levels + levels.levelsAt[units]; };
    const auto tertiariesOf = [&](std::size_t units) {
        return std::find(levelsOf(units) + 1, levelsOf(units + 1), kLevelSeparator);
    };
    // 01, the secondaries: of common weights alone without accents, else the accents'
    // and the runs of common weights between them. Where accents count from the end, ICU
    // writes the secondaries of the text turned round. (A run of common weights takes no
    // more bytes than it has weights, an accent two at most.)
    std::uint8_t secondaries[kSimpleKeyUnits * 3 + 1];
    std::uint8_t* secondary = secondaries;
    *secondary++ = kLevelSeparator;
    const auto putWeight = [](std::uint8_t*& into, std::uint32_t weight) {
        *into++ = std::uint8_t(weight >> 8);
        if ((weight & 0xFF) != 0)
            *into++ = std::uint8_t(weight);
    };
    if (accents == 0) {
        secondary = std::copy(levelsOf(weighed) + 1, tertiariesOf(weighed), secondary);
    } else {
        const auto putRun = [&](std::size_t commonsBefore, std::uint32_t weight) {
            if (commonsBefore == 0)
                return;
            if (weight > levels.commonSecondary)
                secondary =
                    std::copy(levels.higher + levels.higherAt[commonsBefore],
                              levels.higher + levels.higherAt[commonsBefore + 1], secondary);
            else
                PutLowerRun(levels, commonsBefore, secondary);
        };
        if (levels.backwards == 0) {
            for (std::size_t a = 0; a < accents; ++a) {
                putRun(runs[a], weights[a]);
                putWeight(secondary, weights[a]);
            }
        } else {
            std::size_t after = commons; // the run after an accent, which goes before it
            for (std::size_t a = accents; a > 0; --a) {
                putRun(after, weights[a - 1]);
                putWeight(secondary, weights[a - 1]);
                after = runs[a - 1];
            }
            commons = after;
        }
        PutLowerRun(levels, commons, secondary);
    }
    // 01, the tertiaries: those of the levels where all are common, else the units'
    // own and the runs of common weights before them, then those of the levels for the
    // run at the end.
    std::uint8_t ownTertiaries[kSimpleKeyUnits * 3 + 1];
    std::uint8_t* tertiary = ownTertiaries;
    std::size_t last = weighed; // the weights the levels' tertiaries are written for
    if (tertiaries != 0) {
        *tertiary++ = kLevelSeparator;
        std::size_t next = 0; // the weight after the last unit of a tertiary of its own
        for (std::size_t t = 0; t < tertiaries; ++t) {
            const std::size_t commonsBefore = tertiaryAt[t] - next;
            tertiary = std::copy(levels.tertiaryHigher + levels.tertiaryHigherAt[commonsBefore],
                                 levels.tertiaryHigher + levels.tertiaryHigherAt[commonsBefore + 1],
                                 tertiary);
            putWeight(tertiary, tertiaryWeights[t]);
            next = tertiaryAt[t] + 1u;
        }
        last = weighed - next;
    }
    const std::uint8_t* const levelsTertiaries = tertiariesOf(last) + (tertiaries != 0 ? 1 : 0);
    out.insert(out.end(), bytes, at);
    out.insert(out.end(), secondaries, secondary);
    out.insert(out.end(), ownTertiaries, tertiary);
    out.insert(out.end(), levelsTertiaries, levelsOf(last + 1));
    return true;
}

} // namespace platform::icu_text
