// The keys the key maker writes itself for texts of simple units and accents: under
// every order, byte for byte the keys ICU makes, for texts made to reach each of ICU's
// rules (lead bytes compressed and runs ended both ways, repeated units, contractions'
// letters, the joiner, accents after runs of every length, units weighed as two
// elements, lengths up to past the longest written), over Latin, Greek and Cyrillic and over kana
// and ideographs, apart and mixed.
#include "IcuText/IcuText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <unicode/ucol.h>
#include <unicode/uset.h>

namespace {

using platform::icu_text::AppendSimpleKey;
using platform::icu_text::CasedContractionsOfOrder;
using platform::icu_text::CollatorUseOf;
using platform::icu_text::FoundWithRunningIcu;
using platform::icu_text::KeyMaker;
using platform::icu_text::kIgnorableUnit;
using platform::icu_text::kLocaleOrders;
using platform::icu_text::kSimpleBlockUnits;
using platform::icu_text::kSimpleKeyUnits;
using platform::icu_text::kSimpleUnitRange;
using platform::icu_text::LocaleOrder;
using platform::icu_text::SimpleBlock;
using platform::icu_text::SimpleUnits;

std::vector<const LocaleOrder*> AllOrders() {
    std::vector<const LocaleOrder*> orders{nullptr};
    for (const LocaleOrder& order : kLocaleOrders)
        orders.push_back(&order);
    return orders;
}

struct Collators {
    UCollator* root = nullptr;
    UCollator* collator = nullptr;
    platform::icu_text::SimpleTables tables;

    explicit Collators(const LocaleOrder* order) {
        UErrorCode status = U_ZERO_ERROR;
        root = ucol_open("", &status);
        CasedContractionsOfOrder found;
        collator = platform::icu_text::OpenCollator(order, root, status,
                                                    platform::icu_text::UseCompiled::Yes, &found);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        tables = found.simple;
    }
    ~Collators() {
        ucol_close(collator);
        ucol_close(root);
    }
};

std::vector<std::uint8_t> IcuKey(const UCollator* collator, const std::u16string& text) {
    std::vector<std::uint8_t> key(text.size() * 8 + 32);
    const int32_t length = ucol_getSortKey(collator, reinterpret_cast<const UChar*>(text.data()),
                                           int32_t(text.size()), key.data(), int32_t(key.size()));
    key.resize(std::size_t(length));
    return key;
}

std::string Codes(const std::u16string& text) {
    std::string codes;
    char code[8];
    for (char16_t unit : text) {
        std::snprintf(code, sizeof code, " %04X", unsigned(unit));
        codes += code;
    }
    return codes;
}

class SimpleKeysOfOrder : public testing::TestWithParam<const LocaleOrder*> {};

TEST_P(SimpleKeysOfOrder, AreIcusKeys) {
    const Collators icu(GetParam());
    UErrorCode status = U_ZERO_ERROR;
    ASSERT_NE(icu.tables.units, nullptr) << "the compiled order has no simple units";
    ASSERT_EQ(platform::icu_text::SimpleTablesFor(icu.tables, icu.collator).units,
              icu.tables.units);
    const SimpleUnits& units = *icu.tables.units;
    const platform::icu_text::SimpleLevels& levels = *icu.tables.levels;
    const std::span<const std::uint32_t> pairs(units.pairs, units.pairCount);

    // Where a unit past the first range is found, if anywhere.
    const auto wideEntry = [&](char16_t unit) -> const SimpleBlock* {
        const std::uint16_t block = units.blocks[unit / kSimpleBlockUnits];
        return unit < kSimpleUnitRange || block == 0 ? nullptr : &icu.tables.blocks[block - 1];
    };
    const auto primaryOf = [&](char16_t unit) -> std::uint32_t {
        const SimpleBlock* block = wideEntry(unit);
        return unit < kSimpleUnitRange ? units.primaries[unit]
               : block == nullptr      ? 0
                                       : block->primaries[unit % kSimpleBlockUnits];
    };
    const auto flagsOf = [&](char16_t unit) -> std::uint8_t {
        const SimpleBlock* block = wideEntry(unit);
        return unit < kSimpleUnitRange ? units.flags[unit]
               : block == nullptr      ? 0
                                       : block->flags[unit % kSimpleBlockUnits];
    };
    const auto expandedUnit = [&](char16_t unit) {
        return unit < kSimpleUnitRange && units.primaries[unit] == 0 &&
               (units.flags[unit] >> platform::icu_text::kMarkShift) != 0;
    };
    const auto markOf = [&](char16_t unit) -> std::uint16_t {
        return unit < kSimpleUnitRange
                   ? 0
                   : units.markWeights[flagsOf(unit) >> platform::icu_text::kMarkShift];
    };

    // The simple units, those of each lead byte in order of their primaries, and the
    // accents; the units weighed as two elements; past the first range, the letters and
    // the composed units.
    std::vector<char16_t> simple, paired, accents, expanded, wide, composed;
    std::map<std::uint8_t, std::vector<char16_t>> byLead;
    for (char32_t code = 0; code < 0x10000; ++code) {
        const char16_t unit = char16_t(code);
        if (markOf(unit) != 0) {
            composed.push_back(unit);
        } else if (expandedUnit(unit)) {
            expanded.push_back(unit);
        } else if (primaryOf(unit) > kIgnorableUnit) {
            (unit < kSimpleUnitRange ? simple : wide).push_back(unit);
            byLead[std::uint8_t(primaryOf(unit) >> 24)].push_back(unit);
        }
        if (unit < kSimpleUnitRange && units.accents[unit] != 0)
            accents.push_back(unit);
    }
    for (auto& [lead, group] : byLead)
        std::sort(group.begin(), group.end(),
                  [&](char16_t a, char16_t b) { return primaryOf(a) < primaryOf(b); });
    for (std::uint32_t pair : pairs)
        for (char16_t unit : {char16_t(pair >> 16), char16_t(pair)})
            if (units.primaries[unit] != 0 || units.accents[unit] != 0)
                paired.push_back(unit);
    ASSERT_GT(simple.size(), 60u); // the ASCII letters and digits at least
    EXPECT_GT(wide.size(), 100u);  // kana at least, and where the order weighs them alike,
                                   // the ideographs
    EXPECT_FALSE(composed.empty());
    EXPECT_FALSE(accents.empty());
    EXPECT_EQ(levels.backwards != 0,
              ucol_getAttribute(icu.collator, UCOL_FRENCH_COLLATION, &status) == UCOL_ON);
    const char16_t joiner = u'\u034F';
    // ß, æ and œ are two elements of the simple units' weights (s s, a e, o e) under the
    // default table, which the orders of English and German text use.
    if (GetParam() == nullptr) {
        for (const char16_t unit : {u'\u00DF', u'\u00E6', u'\u0153'}) {
            EXPECT_NE(std::count(expanded.begin(), expanded.end(), unit), 0) << Codes({unit});
        }
    }

    std::mt19937 random(20240601);
    const auto pick = [&](const std::vector<char16_t>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    const auto randomText = [&](const std::vector<char16_t>& from, std::size_t length) {
        std::u16string text;
        for (std::size_t i = 0; i < length; ++i)
            text += pick(from);
        return text;
    };

    std::vector<std::u16string> texts = {u"", std::u16string(1, joiner)};
    // Any simple units and the joiner, of every length up to past the longest written.
    std::vector<char16_t> withJoiner = simple;
    withJoiner.push_back(joiner);
    for (std::size_t length = 0; length <= 200; ++length)
        texts.push_back(randomText(withJoiner, length));
    for (std::size_t length = kSimpleKeyUnits - 2; length <= kSimpleKeyUnits + 2; ++length)
        texts.push_back(randomText(simple, length));
    // Kana and ideographs, alone and among the others, and the composed units (letters
    // with a voiced mark) among them, before accents and in texts long enough that
    // their marks take the levels past the longest written.
    std::vector<char16_t> mixed = withJoiner;
    mixed.insert(mixed.end(), wide.begin(), wide.end());
    mixed.insert(mixed.end(), composed.begin(), composed.end());
    if (!wide.empty()) {
        for (std::size_t length = 0; length <= 200; ++length) {
            texts.push_back(randomText(wide, length));
            texts.push_back(randomText(mixed, length));
        }
        for (std::size_t length = kSimpleKeyUnits - 2; length <= kSimpleKeyUnits + 2; ++length)
            texts.push_back(randomText(wide, length));
        // Every unit but the ideographs alone, twice, and before the next one.
        std::vector<char16_t> each = composed;
        std::copy_if(wide.begin(), wide.end(), std::back_inserter(each),
                     [](char16_t unit) { return unit < 0x4E00 || unit >= 0xA000; });
        std::sort(each.begin(), each.end());
        for (std::size_t i = 0; i < each.size(); ++i) {
            const char16_t unit = each[i];
            const char16_t next = each[(i + 1) % each.size()];
            for (const std::u16string& text :
                 {std::u16string(1, unit), std::u16string(2, unit), std::u16string{unit, next}})
                texts.push_back(text);
        }
    }
    if (!composed.empty()) {
        std::vector<char16_t> kana = composed;
        kana.insert(kana.end(), wide.begin(), wide.begin() + std::ptrdiff_t(wide.size() / 8));
        for (std::size_t length = 0; length <= 60; ++length)
            texts.push_back(randomText(kana, length));
        for (std::size_t length : {kSimpleKeyUnits / 2 - 1, kSimpleKeyUnits / 2,
                                   kSimpleKeyUnits / 2 + 1, kSimpleKeyUnits - 1})
            texts.push_back(randomText(composed, length));
        for (std::size_t count = 0; count < 160; count += 1 + count / 8)
            texts.push_back(randomText(simple, count) + pick(composed) +
                            randomText(wide, count % 30));
        for (int i = 0; i < 40 && !accents.empty(); ++i)
            texts.push_back(randomText(kana, std::size_t(i % 5)) + pick(composed) + pick(accents));
    }
    // Across each boundary of lead bytes: the last units of one lead and the first of
    // the next, with units of other leads and the joiner between them.
    for (auto at = byLead.begin(); at != byLead.end() && std::next(at) != byLead.end(); ++at) {
        const auto& low = at->second;
        const auto& high = std::next(at)->second;
        std::vector<char16_t> around = {low.front(), low.back(),          high.front(),
                                        high.back(), low[low.size() / 2], pick(simple),
                                        joiner};
        for (int i = 0; i < 12; ++i)
            texts.push_back(randomText(around, 1 + std::size_t(i)));
        // The lowest primary, which a run ends before with no byte of its own.
        texts.push_back({low.front(), low.back(), u'\uFFFE', low.front()});
    }
    // Accents: among the other units, after each letter of a word, and after every
    // count of common weights, before a higher weight and before a lower one, when
    // the order has one.
    if (!accents.empty()) {
        std::vector<char16_t> withAccents = mixed;
        withAccents.insert(withAccents.end(), accents.begin(), accents.end());
        for (std::size_t length = 0; length <= 120; ++length)
            texts.push_back(randomText(withAccents, length));
        for (std::size_t length = kSimpleKeyUnits - 1; length <= kSimpleKeyUnits + 1; ++length)
            texts.push_back(randomText(withAccents, length));
        for (int i = 0; i < 200; ++i) {
            std::u16string word;
            for (std::size_t letters = 1 + std::size_t(i) % 12; letters > 0; --letters) {
                word += pick(simple);
                for (int marks = std::uniform_int_distribution<int>(0, 3)(random); marks > 0;
                     --marks)
                    word += pick(accents);
            }
            texts.push_back(word);
        }
        std::vector<char16_t> lower, higher;
        for (char16_t accent : accents)
            (units.accents[accent] < levels.commonSecondary ? lower : higher).push_back(accent);
        for (const std::vector<char16_t>* side : {&lower, &higher}) {
            if (side->empty())
                continue;
            for (std::size_t count = 0; count < kSimpleKeyUnits; count += 1 + count / 8)
                texts.push_back(randomText(simple, count) + pick(*side) +
                                randomText(simple, count % 40));
        }
    }
    // Runs of one unit, and units that start or continue a pair among others.
    for (int i = 0; i < 40; ++i)
        texts.push_back(std::u16string(std::size_t(1 + i), pick(simple)));
    for (std::uint32_t pair : pairs) {
        const std::u16string both = {char16_t(pair >> 16), char16_t(pair)};
        texts.push_back(both);
        texts.push_back(both.substr(0, 1) + joiner + both.substr(1));
        texts.push_back(pick(simple) + both + pick(simple));
    }
    // The letters some order takes as one, in words and with the joiner between them.
    for (const char16_t* letters :
         {u"aa", u"aå", u"ch", u"cs", u"ccs", u"dz", u"dzs", u"dž", u"gy", u"ll", u"lly", u"ly",
          u"ny", u"sz", u"ty", u"zs", u"lj",  u"nj", u"rr",  u"th", u"ng", u"l·", u"qu",  u"gh"}) {
        const std::u16string pair(letters);
        for (const std::u16string& text :
             {pair, u"x" + pair + u"x", pair + pair, pair.substr(0, 1) + joiner + pair.substr(1),
              u"aa" + pair.substr(1) + u"aa", std::u16string(u"haar") + pair})
            texts.push_back(text);
    }
    // The units weighed as two elements: alone, repeated up to past the longest written,
    // beside every simple unit, the accents, the joiner and the letters some order takes
    // as one, and among all of them.
    if (!expanded.empty()) {
        std::vector<char16_t> around = withJoiner;
        around.insert(around.end(), accents.begin(), accents.end());
        around.insert(around.end(), paired.begin(), paired.end());
        std::vector<char16_t> amongAll = around;
        amongAll.insert(amongAll.end(), expanded.begin(), expanded.end());
        amongAll.insert(amongAll.end(), wide.begin(),
                        wide.begin() + std::ptrdiff_t(wide.size() / 8));
        for (char16_t unit : expanded) {
            for (std::size_t count :
                 {std::size_t(1), std::size_t(2), std::size_t(3), kSimpleKeyUnits / 2 - 1,
                  kSimpleKeyUnits / 2, kSimpleKeyUnits / 2 + 1})
                texts.push_back(std::u16string(count, unit));
            texts.push_back(randomText(simple, kSimpleKeyUnits - 2) + unit);
            texts.push_back(randomText(simple, kSimpleKeyUnits - 1) + unit);
            texts.push_back(std::u16string{unit, joiner, unit});
            for (char16_t other : around)
                for (const std::u16string& text :
                     {std::u16string{unit, other}, std::u16string{other, unit},
                      std::u16string{other, unit, other}})
                    texts.push_back(text);
            for (std::size_t count = 0; count < kSimpleKeyUnits; count += 1 + count / 8)
                for (const std::vector<char16_t>* side : {&simple, &around})
                    texts.push_back(randomText(*side, count) + unit +
                                    randomText(*side, count % 40));
        }
        for (std::size_t length = 0; length <= 200; ++length)
            texts.push_back(randomText(amongAll, length));
        for (std::size_t length = kSimpleKeyUnits / 2 - 2; length <= kSimpleKeyUnits + 1; ++length)
            texts.push_back(randomText(amongAll, length));
    }
    // The contractions and prefix mappings that reach past the first range (kana and the
    // marks after them, mostly), alone and among letters.
    USet* strings = uset_openEmpty();
    ucol_getContractionsAndExpansions(icu.collator, strings, nullptr, true, &status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    for (int32_t item = 0; item < uset_getItemCount(strings); ++item) {
        UChar32 start, end;
        char16_t text[64];
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(strings, item, &start, &end,
                                            reinterpret_cast<UChar*>(text), 64, &itemStatus);
        const std::u16string string(text, std::size_t(U_SUCCESS(itemStatus) ? length : 0));
        if (string.size() < 2 || std::all_of(string.begin(), string.end(),
                                             [](char16_t unit) { return unit < kSimpleUnitRange; }))
            continue;
        texts.push_back(string);
        if (!wide.empty())
            texts.push_back(pick(wide) + string + pick(wide));
    }
    uset_close(strings);
    if (!paired.empty()) {
        std::vector<char16_t> letters = paired;
        letters.push_back(joiner);
        for (int i = 0; i < 300; ++i)
            texts.push_back(randomText(letters, 2 + std::size_t(i) % 9));
    }

    // Only the texts too long, those that hold a unit that is not simple and those where
    // the units of a pair meet are left to ICU.
    // Or those whose composed units take the levels past the longest written.
    const auto leftToIcu = [&](const std::u16string& text) {
        if (text.size() > kSimpleKeyUnits)
            return true;
        std::size_t weights = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i];
            const bool accent = unit < kSimpleUnitRange && units.accents[unit] != 0;
            if (primaryOf(unit) == 0 && !accent && !expandedUnit(unit))
                return true;
            weights += (primaryOf(unit) > kIgnorableUnit || accent) + (markOf(unit) != 0) +
                       2 * expandedUnit(unit);
            // An accent after a unit that starts a pair with one, or out of order.
            if (i > 0 && accent &&
                ((flagsOf(text[i - 1]) & platform::icu_text::kStartsAccentPair) != 0 ||
                 (text[i - 1] < kSimpleUnitRange &&
                  levels.leadClasses[unit] < levels.trailClasses[text[i - 1]])))
                return true;
        }
        if (weights > kSimpleKeyUnits)
            return true;
        for (std::size_t i = 1; i < text.size(); ++i)
            if (std::binary_search(pairs.begin(), pairs.end(),
                                   std::uint32_t(text[i - 1]) << 16 | text[i]))
                return true;
        return false;
    };
    for (const std::u16string& text : texts) {
        std::vector<std::uint8_t> key = {0xAB}; // written after what is there
        if (!AppendSimpleKey(icu.tables, reinterpret_cast<const UChar*>(text.data()), text.size(),
                             key)) {
            EXPECT_EQ(key, std::vector<std::uint8_t>{0xAB}) << Codes(text);
            EXPECT_TRUE(leftToIcu(text)) << Codes(text);
            continue;
        }
        std::vector<std::uint8_t> expected = IcuKey(icu.collator, text);
        expected.insert(expected.begin(), 0xAB);
        ASSERT_EQ(key, expected) << Codes(text);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, SimpleKeysOfOrder, testing::ValuesIn(AllOrders()),
                         [](const testing::TestParamInfo<const LocaleOrder*>& info) {
                             std::string name =
                                 info.param == nullptr ? "default" : info.param->name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Units that are not simple, accents out of their canonical order (which ICU would
// put right), and texts past the longest written, are left to ICU, with nothing
// written; and a table is not used under a collator of another version than
// the one it was found with, nor taken unasked under another ICU.
TEST(SimpleKeys, LeaveTheRestToIcu) {
    const Collators icu(nullptr);
    ASSERT_NE(icu.tables.units, nullptr);
    for (const std::u16string& text :
         {std::u16string(u"e\u0301\u0323"), std::u16string(u"\u01C6"), std::u16string(u"a\uAC00"),
          std::u16string(u"\U00020B9F"), std::u16string(kSimpleKeyUnits + 1, u'a')}) {
        std::vector<std::uint8_t> key;
        EXPECT_FALSE(AppendSimpleKey(icu.tables, reinterpret_cast<const UChar*>(text.data()),
                                     text.size(), key))
            << Codes(text);
        EXPECT_TRUE(key.empty());
    }
    auto other = std::make_unique<SimpleUnits>(*icu.tables.units);
    other->version[3] ^= 1;
    EXPECT_EQ(
        platform::icu_text::SimpleTablesFor({other.get(), icu.tables.levels}, icu.collator).units,
        nullptr);
    EXPECT_EQ(platform::icu_text::SimpleTablesFor({}, icu.collator).units, nullptr);
    EXPECT_TRUE(FoundWithRunningIcu(icu.tables));
    EXPECT_FALSE(FoundWithRunningIcu({}));
    for (std::size_t part = 0; part < std::size(other->icu); ++part) {
        auto otherIcu = std::make_unique<SimpleUnits>(*icu.tables.units);
        otherIcu->icu[part] ^= 1;
        EXPECT_FALSE(FoundWithRunningIcu({otherIcu.get(), icu.tables.levels})) << part;
    }
}

// A maker opens no collator while every line it is given has a key of simple units:
// nor do copies of it. Copies that meet other lines, each in a thread of its own, open
// the order's collator once between them, each then holding a clone of its own, and
// give ICU's keys; a copy that meets none still holds none.
TEST(SimpleKeys, OpenTheCollatorOnlyWhenALineNeedsIt) {
    const std::vector<std::string> simple = {"pear", "Apple", "apple", "Zebra, 42 zebras",
                                             "Stra\xC3\x9F"
                                             "e"};
    const std::vector<std::string> other = {"\xEA\xB0\x80", "\xE2\x82\xAC uro",
                                            "\xE6\x97\xA5\xE6\x9C\xAC", "apple"};
    for (const char* locale : {"en_US", "da_DK", "ja_JP"}) {
        const Collators icu(platform::icu_text::FindLocaleOrder(locale));
        KeyMaker reference(locale);
        const auto icuKey = [&](const std::string& line) {
            return IcuKey(icu.collator, reference.TextForIcu(line));
        };
        const KeyMaker model(locale);
        EXPECT_FALSE(CollatorUseOf(model).own) << locale;
        EXPECT_EQ(CollatorUseOf(model).opened, 0u) << locale;
        {
            KeyMaker copy(model);
            for (const std::string& line : simple) {
                std::vector<std::uint8_t> key;
                copy.AppendKey(line, key);
                EXPECT_EQ(key, icuKey(line)) << locale << " " << line;
                EXPECT_FALSE(CollatorUseOf(copy).own) << locale << " " << line;
            }
            EXPECT_EQ(CollatorUseOf(copy).opened, 0u) << locale;
        }
        constexpr std::size_t kThreads = 4;
        std::vector<std::unique_ptr<KeyMaker>> makers(kThreads + 1);
        std::vector<std::vector<std::vector<std::uint8_t>>> keys(kThreads);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t <= kThreads; ++t)
            threads.emplace_back([&, t] {
                makers[t] = std::make_unique<KeyMaker>(model);
                if (t == kThreads) { // the one that meets none
                    std::vector<std::uint8_t> key;
                    for (const std::string& line : simple)
                        makers[t]->AppendKey(line, key);
                    return;
                }
                for (const std::string& line : other) {
                    keys[t].emplace_back();
                    makers[t]->AppendKey(line, keys[t].back());
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        for (std::size_t t = 0; t < kThreads; ++t) {
            EXPECT_TRUE(CollatorUseOf(*makers[t]).own) << locale;
            EXPECT_EQ(CollatorUseOf(*makers[t]).opened, 1u) << locale;
            for (std::size_t i = 0; i < other.size(); ++i)
                EXPECT_EQ(keys[t][i], icuKey(other[i])) << locale << " " << other[i];
        }
        EXPECT_FALSE(CollatorUseOf(*makers[kThreads]).own) << locale;
        EXPECT_FALSE(CollatorUseOf(model).own) << locale;
        EXPECT_EQ(CollatorUseOf(model).opened, 1u) << locale;
        // ICU's own comparison opens it for a maker that has not yet.
        KeyMaker comparing(model);
        EXPECT_LT(comparing.Compare("Apple", "pear"), 0) << locale;
        EXPECT_TRUE(CollatorUseOf(comparing).own) << locale;
    }
}

} // namespace
