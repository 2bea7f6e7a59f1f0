// The collation data of the Linux build: which locale's order a run takes, and the
// binaries compiled at build time, which must be the rules they were made from.
#include "Unix/CollationData.h"

#include <gtest/gtest.h>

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

} // namespace
