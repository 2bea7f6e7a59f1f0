// The collation data of the Linux build: which locale's order a run takes, and the
// binaries compiled at build time, which must be the rules they were made from; and
// the keys ICU makes in parts for long lines, which must be the keys made whole.
#include "IcuText/IcuText.h"
#include "platform/Internal.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/ucol.h>

namespace {

using platform::icu_text::CompiledOrderOf;
using platform::icu_text::ComposeRules;
using platform::icu_text::FindLocaleOrder;
using platform::icu_text::kLocaleOrders;
using platform::icu_text::LocaleOrder;
using platform::icu_text::OpenCollator;
using platform::icu_text::UseCompiled;

TEST(LocaleOrders, AreFoundByLocaleThenByLanguage) {
    const LocaleOrder* french = FindLocaleOrder("fr_FR");
    ASSERT_NE(french, nullptr);
    EXPECT_STREQ(french->name, "fr-FR");
    EXPECT_TRUE(french->backwards); // accents count from the end in French
    const LocaleOrder* canadian = FindLocaleOrder("fr_CA");
    ASSERT_NE(canadian, nullptr);
    EXPECT_STREQ(canadian->name, "fr-CA");
    // A country the table does not list takes its language's first locale.
    const LocaleOrder* language = FindLocaleOrder("sv_XX");
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(std::string(language->name).substr(0, 3), "sv-");
    // The portable locales and unknown languages take the default table.
    EXPECT_EQ(FindLocaleOrder("root"), nullptr);
    EXPECT_EQ(FindLocaleOrder("xx_YY"), nullptr);
    // English orders as the default table does: no entry of its own.
    EXPECT_EQ(FindLocaleOrder("en_US"), nullptr);
    // Every locale finds its own entry; its language alone, or with a country the
    // table lacks, the first of that language's in the table.
    for (const LocaleOrder& order : kLocaleOrders) {
        const std::string name = order.name;
        const std::string language = name.substr(0, name.find('-'));
        EXPECT_EQ(FindLocaleOrder(language + '_' + name.substr(language.size() + 1)), &order);
        const LocaleOrder* first = &*std::find_if(
            kLocaleOrders.begin(), kLocaleOrders.end(), [&](const LocaleOrder& other) {
                return std::string_view(other.name).starts_with(language + '-');
            });
        EXPECT_EQ(FindLocaleOrder(language + "_QQ"), first) << name;
        EXPECT_EQ(FindLocaleOrder(language), first) << name;
    }
}

// The compiler lays the table out in pools: each locale's slices follow the one's
// before in their pools, which they fill, and its rules start where a rule starts.
TEST(LocaleOrders, LieInTheirPoolsOneAfterAnother) {
    std::uint32_t wordSort = 0, lengthMarks = 0, rules = 0;
    for (const LocaleOrder& order : kLocaleOrders) {
        EXPECT_EQ(order.wordSort.at, wordSort) << order.name;
        EXPECT_EQ(order.lengthMarks.at, lengthMarks) << order.name;
        EXPECT_EQ(order.rules.at, rules) << order.name;
        wordSort += order.wordSort.size;
        lengthMarks += order.lengthMarks.size;
        rules += order.rules.size;
        const std::string_view text = platform::icu_text::RulesOf(order);
        EXPECT_TRUE(text.empty() || text.front() == '&' || text.front() == '[') << order.name;
        EXPECT_EQ(text.find('\0'), text.npos) << order.name;
    }
    EXPECT_EQ(wordSort, platform::icu_text::kLocaleWordSort.size());
    EXPECT_EQ(lengthMarks, platform::icu_text::kLocaleLengthMarks.size());
    EXPECT_EQ(rules, platform::icu_text::kLocaleRules.size());
}

// Lines of many scripts and of what the rules place: accents, spelled as the key
// maker gives them to ICU too (letter, joiner, accents), kana of every kind, word-sort
// characters, digits and symbols, the extension kanji of code page 932.
const std::vector<std::u16string>& CollationLines() {
    static const std::vector<std::u16string> lines = {
        u"coop",       u"co-op",     u"co\u034Fop", u"Côte",       u"co\u034Fte\u0302",
        u"côté",       u"straße",    u"strasse",    u"å",          u"aa",
        u"ää",         u"a\u0308",   u"æble",       u"øre",        u"cs",
        u"ch",         u"ll",        u"ñ",          u"n\u0303",    u"ij",
        u"ł",          u"ǆ",         u"þorn",       u"ð",          u"İstanbul",
        u"ı",          u"ş",         u"ğ",          u"и\u0306",    u"й",
        u"ё",          u"Ђ",         u"ΑΒΓ",        u"ά",          u"α\u0301",
        u"ω",          u"שלום",      u"مرحبا",      u"ไทย",        u"เก",
        u"한국",       u"あア",      u"ｱ",          u"がか\u3099", u"ぱﾊﾟ",
        u"ゝゞヽヾ",   u"ー",        u"っつ",       u"ゃや",       u"ヴ",
        u"々",         u"漢字",      u"\u9ED1",     u"\u7E8A",     u"\uFA11",
        u"\u2170",     u"\uE000",    u"\u337B",     u"\u32A4",     u"①",
        u"１２",       u"²",         u"½",          u"10",         u"9",
        u"!",          u"'",         u"-",          u"\u2010",     u"\u2212",
        u"\uFF0D",     u"\u0001",    u"_",          u"@",          u"€",
        u"$",          u"℃",         u"㎏",         u"ﬁ",          u"ǅ",
        u"\U00020B9F", u"\U0010FC11"};
    return lines;
}

// The keys ICU makes for those lines under `collator`.
std::vector<std::vector<std::uint8_t>> Keys(UCollator* collator) {
    std::vector<std::vector<std::uint8_t>> keys;
    for (const std::u16string& line : CollationLines()) {
        std::vector<std::uint8_t> key(1024);
        int32_t length = ucol_getSortKey(collator, reinterpret_cast<const UChar*>(line.data()),
                                         int32_t(line.size()), key.data(), int32_t(key.size()));
        key.resize(std::size_t(length));
        keys.push_back(key);
    }
    return keys;
}

// A binary compiled from out-of-date rules would order otherwise than the rules say:
// each order's keys from its binary are the keys from its rules, compiled here, and
// whether it contracts letters that case could part is what its rules say.
class CompiledOrders : public testing::TestWithParam<const LocaleOrder*> {};

TEST_P(CompiledOrders, OrderAsTheirRulesDo) {
    const LocaleOrder* order = GetParam();
    ASSERT_GT(CompiledOrderOf(order).size, 0u);
    UErrorCode status = U_ZERO_ERROR;
    UCollator* root = ucol_open("", &status);
    platform::icu_text::CasedContractionsOfOrder binaryContracts, rulesContract;
    UCollator* binary = OpenCollator(order, root, status, UseCompiled::Yes, &binaryContracts);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    UCollator* fromRules = OpenCollator(order, root, status, UseCompiled::No, &rulesContract);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    EXPECT_EQ(binaryContracts.list, rulesContract.list);
    EXPECT_EQ(binaryContracts.letters.starts, rulesContract.letters.starts);
    EXPECT_EQ(binaryContracts.letters.continues, rulesContract.letters.continues);
    EXPECT_EQ(binaryContracts.letters.follows, rulesContract.letters.follows);
    const auto keys = Keys(binary);
    for (const auto& key : keys)
        ASSERT_FALSE(key.empty()); // ICU made a key
    EXPECT_EQ(keys, Keys(fromRules));
    ucol_close(fromRules);
    ucol_close(binary);
    ucol_close(root);
}

std::vector<const LocaleOrder*> AllOrders() {
    std::vector<const LocaleOrder*> orders{nullptr};
    for (const LocaleOrder& order : kLocaleOrders)
        orders.push_back(&order);
    return orders;
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, CompiledOrders, testing::ValuesIn(AllOrders()),
                         [](const testing::TestParamInfo<const LocaleOrder*>& info) {
                             std::string name =
                                 info.param == nullptr ? "default" : info.param->name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// Only orders that take letters as one part a capital from a lower-case letter before
// it, which costs every such pair a unit more.
TEST(CompiledOrderNames, SayWhetherTheyContractCasedLetters) {
    for (const char* name : {"da-DK", "hu-HU", "cs-CZ", "cy-GB", "hr-HR"})
        EXPECT_FALSE(platform::icu_text::CompiledOrderNamed(name).casedContractions.empty())
            << name;
    for (const char* name : {"", "fr-FR", "ja-JP", "ru-RU", "th-TH"})
        EXPECT_TRUE(platform::icu_text::CompiledOrderNamed(name).casedContractions.empty()) << name;
}

// Binaries are found by the order's name; a name the table lacks has none.
TEST(CompiledOrderNames, FindTheOrdersBinary) {
    EXPECT_EQ(platform::icu_text::CompiledOrderNamed("xx-YY").size, 0u);
    EXPECT_GT(platform::icu_text::CompiledOrderNamed("").size, 0u);
    EXPECT_EQ(platform::icu_text::CompiledOrderNamed("fr-FR").data,
              CompiledOrderOf(FindLocaleOrder("fr_FR")).data);
}

// The maker of a locale's order, as a run under LC_ALL=`locale` has it (the code set
// stays the one the tests started with).
std::unique_ptr<platform::SortKeyMaker> MakerFor(const char* locale) {
    const char* was = std::getenv("LC_ALL");
    const std::optional<std::string> saved =
        was != nullptr ? std::optional<std::string>(was) : std::nullopt;
    if (locale != nullptr)
        setenv("LC_ALL", locale, 1);
    auto maker = std::make_unique<platform::SortKeyMaker>();
    if (saved)
        setenv("LC_ALL", saved->c_str(), 1);
    else
        unsetenv("LC_ALL");
    return maker;
}

// A line weighed as more units than the limit gets ICU's key in parts, each call
// carrying on where the last stopped, and UTF-8 past the window is weighed window by
// window: the key must be the one made whole, byte for byte, for lines just under,
// at and over the limit, and parts and windows ending anywhere in them, in a
// character or in bad bytes, levels and sections included.
void ExpectKeysInPartsAsWhole(platform::SortKeyMaker& whole, platform::SortKeyMaker& parts,
                              const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::vector<std::uint8_t> expected;
        whole.AppendKey(line, expected);
        for (std::size_t limit : {0, 1, 2, 5, 11, 12, 13, 30, 200}) {
            for (std::size_t part : {1, 2, 3, 7, 16, 4096}) {
                platform::SetKeyLimits(parts, part, limit, part);
                std::vector<std::uint8_t> key{0xAB}; // after what stands before it
                const std::size_t length = parts.AppendKey(line, key);
                EXPECT_EQ(length + 1, key.size());
                EXPECT_EQ(std::vector<std::uint8_t>(key.begin() + 1, key.end()), expected)
                    << testing::PrintToString(line) << " limit " << limit << " part " << part;
            }
        }
    }
}

TEST(KeysInParts, AreTheKeysMadeWhole) {
    const std::vector<std::string> lines = {
        "",
        "a",
        "coop",
        "co-op",
        "C\xC3\xB4te c\xC3\xB4t\xC3\xA9 cote", // accents; French backwards
        "straSSe stra\xC3\x9F"
        "e \xC7\x95\xC7\x9F",            // folded, spelled
        "aa \xC3\xA5 ch cs ll \xC3\xB1", // contractions
        "\xE3\x81\x8B\xE3\x83\xBC\xE3\x82\xAB\xE3\x83\xBC\xEF\xBD\xB6\xEF\xBD\xB0" // kana, marks
        "\xE3\x82\x9D\xE3\x83\xBD\xE3\x81\x81\xE3\x82\xA1 \xE6\xBC\xA2\xE5\xAD\x97",
        "\xFF\xFE"
        "a\xC3",                               // bad bytes
        "DZs DDzs NNy a\xC7\x8E A\xC7\x8D cS", // case parting letters taken as one
        "\xEF\xBE\x9E"
        "a\xEF\xBE\x9E\xEF\xBE\x9F -\xEF\xBD\xB0", // voiced marks summed
        std::string(40, 'x') + "-" + std::string(40, 'y') + "\xC3\xA9\tz"};
    for (const char* locale : {static_cast<const char*>(nullptr), "fr_FR.UTF-8", "da_DK.UTF-8",
                               "hu_HU.UTF-8", "ja_JP.UTF-8", "es_ES.UTF-8"}) {
        SCOPED_TRACE(locale != nullptr ? locale : "the tests' own locale");
        auto whole = MakerFor(locale);
        auto parts = MakerFor(locale);
        ExpectKeysInPartsAsWhole(*whole, *parts, lines);
    }
}

// Each group's lines have the same key, less than the next group's.
void ExpectChain(platform::SortKeyMaker& maker,
                 const std::vector<std::vector<std::string>>& chain) {
    std::vector<std::vector<std::uint8_t>> keys(chain.size());
    for (std::size_t g = 0; g < chain.size(); ++g) {
        maker.AppendKey(chain[g][0], keys[g]);
        for (const std::string& tie : chain[g]) {
            std::vector<std::uint8_t> key;
            maker.AppendKey(tie, key);
            EXPECT_EQ(key, keys[g]) << tie << " ties " << chain[g][0];
        }
        if (g > 0) {
            EXPECT_LT(keys[g - 1], keys[g]) << chain[g - 1][0] << " before " << chain[g][0];
        }
    }
}

// Letters that no code page of the order carries, as the system's wide functions
// order them (CompareStringW, NORM_IGNORECASE): an accented letter is one, so the
// letters taken as one before it never take its letter without its accents (Danish
// aǎ is a and ǎ, not å with a caron), in whatever case; and a length or iteration mark
// repeats it with its accents (éゝ is éé).
TEST(SortKeys, AccentedLettersStayWhole) {
    // ée, éゝ éé éー Éゝ, éez
    ExpectChain(*MakerFor("ja_JP.UTF-8"), {{"\xC3\xA9"
                                            "e"},
                                           {"\xC3\xA9\xE3\x82\x9D", "\xC3\xA9\xC3\xA9",
                                            "\xC3\xA9\xE3\x83\xBC", "\xC3\x89\xE3\x82\x9D"},
                                           {"\xC3\xA9"
                                            "ez"}});
    const std::vector<std::vector<std::string>> chain = {
        {"a"},
        {"\xC7\x8E"},
        {"a\xC3\xA1"},
        {"a\xC7\x8E", "A\xC7\x8D", "A\xC7\x8E", "a\xC7\x8D"}, // aǎ AǍ Aǎ aǍ
        {"\xC7\x8E"
         "a"},
        {"ab"},
        {"a\xC3\xA5"},
        {"\xC3\xA5"},
        {"aa"}};
    ExpectChain(*MakerFor("da_DK.UTF-8"), chain);
}

// Bytes that are no UTF-8 character weigh as U+FFFD, one for each run of bytes that
// could still have begun one, wherever they stand: characters of three bytes (kana,
// ideographs) are read apart from the others.
TEST(SortKeys, BadUtf8WeighsAsReplacementCharacters) {
    const std::string bad = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xE0\x80\x80", bad + bad + bad},              // overlong: E0 takes A0-BF
        {"\xE0\x9F\xBF", bad + bad + bad},              // the last overlong
        {"\xED\xA0\x80", bad + bad + bad},              // a surrogate: ED takes 80-9F
        {"\xED\xBF\xBF", bad + bad + bad},              // the last surrogate
        {"\xE3\x81", bad},                              // cut at the line's end
        {"\xE3\x81\x61", bad + "a"},                    // cut by ASCII
        {"\xE3\x61\x81", bad + "a" + bad},              // a lead alone, a trail alone
        {"\xE3\x81\xE3\x81\x82", bad + "\xE3\x81\x82"}, // cut by another character
        {"\xE3\xC0\x82", bad + bad + bad},              // no trail byte second
        {"\xE3\x81\xC0", bad + bad},                    // no trail byte third
        {"\xF0\x9F\x98", bad}};                         // four bytes, cut
    for (const char* locale : {"ja_JP.UTF-8", "en_US.UTF-8"}) {
        auto maker = MakerFor(locale);
        for (const auto& [line, as] : cases) {
            std::vector<std::uint8_t> key, expected;
            maker->AppendKey("\xE6\xBC\xA2" + line, key);
            maker->AppendKey("\xE6\xBC\xA2" + as, expected);
            EXPECT_EQ(key, expected) << locale << " " << testing::PrintToString(line);
        }
    }
}

TEST(ShiftJisKeysInParts, AreTheKeysMadeWhole) {
    platform::SortKeyMaker whole, parts;
    ExpectKeysInPartsAsWhole(
        whole, parts,
        {"\x82\xA0\x83\x41\x81\x5B\xB1\xB0\x82\x9F", // kana, length mark, half-width
         "\x8A\xBF\x8E\x9A \xFA\x5C\xED\x40",        // kanji, extension kanji
         "\x82\x61\x82\x82 ab-c \x81",               // wide letters, word sort, a lead alone
         "\x81\x45\x82\xA0\x00\x82\xA2\x80\xA0\xFD"});
}

} // namespace
