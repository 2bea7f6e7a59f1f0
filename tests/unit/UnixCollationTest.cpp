// The collation data of the Linux build: which locale's order a run takes, and the
// binaries compiled at build time, which must be the rules they were made from; and
// the keys ICU makes in parts for long lines, which must be the keys made whole.
#include "Unix/CollationData.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <unicode/ucol.h>

namespace {

using platform::icu_text::CompiledOrderOf;
using platform::icu_text::ComposeRules;
using platform::icu_text::FindLocaleOrder;
using platform::icu_text::kLocaleOrders;
using platform::icu_text::LocaleOrder;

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
}

// The keys ICU makes for a few lines of the locale's own kind, under `collator`.
std::vector<std::vector<std::uint8_t>> Keys(UCollator* collator) {
    const std::vector<std::u16string> lines = {u"coop",    u"Côte", u"straße", u"å",
                                               u"ää",      u"cs",   u"ch",     u"ñ",
                                               u"и\u0306", u"あア", u"漢字",   u"!"};
    std::vector<std::vector<std::uint8_t>> keys;
    for (const std::u16string& line : lines) {
        std::vector<std::uint8_t> key(256);
        int32_t length = ucol_getSortKey(collator, reinterpret_cast<const UChar*>(line.data()),
                                         int32_t(line.size()), key.data(), int32_t(key.size()));
        key.resize(std::size_t(length));
        keys.push_back(key);
    }
    return keys;
}

// A binary compiled from out-of-date rules would order otherwise than the rules say;
// every distinct collation is checked against its rules (a sample of them under the
// sanitizers, where building from rules is slow).
TEST(CompiledOrders, OrderAsTheirRulesDo) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* root = ucol_open("", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::vector<const LocaleOrder*> orders{nullptr};
    for (const LocaleOrder& order : kLocaleOrders)
        orders.push_back(&order);
    std::vector<const std::uint8_t*> checked;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        const platform::icu_text::CompiledOrder compiled = CompiledOrderOf(orders[i]);
        ASSERT_GT(compiled.size, 0u);
        bool seen = false;
        for (const std::uint8_t* data : checked)
            seen = seen || data == compiled.data;
        if (seen)
            continue;
        checked.push_back(compiled.data);
        const char* name = orders[i] == nullptr ? "the default table" : orders[i]->name;
        status = U_ZERO_ERROR;
        UCollator* binary = ucol_openBinary(compiled.data, int32_t(compiled.size), root, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << name << ": " << u_errorName(status);
        std::u16string rules = ComposeRules(orders[i], status);
        UParseError where;
        UCollator* fromRules =
            ucol_openRules(reinterpret_cast<const UChar*>(rules.data()), int32_t(rules.size()),
                           UCOL_DEFAULT, UCOL_TERTIARY, &where, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << name << ": " << u_errorName(status);
        ucol_setStrength(binary, UCOL_TERTIARY);
        EXPECT_EQ(Keys(binary), Keys(fromRules)) << name;
        ucol_close(fromRules);
        ucol_close(binary);
    }
    ucol_close(root);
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
        "a\xC3", // bad bytes
        std::string(40, 'x') + "-" + std::string(40, 'y') + "\xC3\xA9\tz"};
    for (const char* locale : {static_cast<const char*>(nullptr), "fr_FR.UTF-8", "da_DK.UTF-8",
                               "ja_JP.UTF-8", "es_ES.UTF-8"}) {
        SCOPED_TRACE(locale != nullptr ? locale : "the tests' own locale");
        auto whole = MakerFor(locale);
        auto parts = MakerFor(locale);
        ExpectKeysInPartsAsWhole(*whole, *parts, lines);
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
