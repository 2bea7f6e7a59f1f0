// The user's collation as sort keys: the keys must order as the collation does.
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Lines that each collation weighs in some way of its own.
const Lines words = {"",
                     "a",
                     "A",
                     "b",
                     "\xC3\xA9",
                     "e",
                     "E",
                     "f",
                     "ab",
                     "a b",
                     "a-b",
                     "a\tb",
                     std::string("a\0b", 3),
                     "\xFF",
                     "\xC3",
                     "z\xFF",
                     "10",
                     "9",
                     "\xE3\x81\x82",
                     "\xE3\x82\xA2",
                     "straße",
                     "STRASSE",
                     "Ǆ",
                     "ǆ",
                     "ǅ"};

// Sorting by keys must give what sorting by the collation itself gives.
TEST(SortKeys, OrderAgreesWithTheCollation) {
    platform::SortKeyMaker maker;
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const std::string& a : words) {
        for (const std::string& b : words) {
            std::vector<std::uint8_t> ka, kb;
            maker.AppendKey(a, ka);
            maker.AppendKey(b, kb);
            int byKey =
                sign(std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end()) ? -1
                     : ka == kb                                                               ? 0
                                                                                              : 1);
            EXPECT_EQ(byKey, sign(maker.Compare(a, b)))
                << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
        }
    }
    EXPECT_EQ(maker.Compare("ABC", "abc"), 0);
    EXPECT_LT(maker.Compare("abc", "abd"), 0);
    EXPECT_NE(maker.Compare("e", "\xC3\xA9"), 0); // accents still order
}

// Accented letters that go to the collation as more UTF-16 units than they have
// bytes (two accents on a letter of two bytes; three marks on a Greek letter of
// three), many of them and then plain text, so that the room made for a line must
// grow part way through it. A proper prefix still orders first.
TEST(SortKeys, LettersWeighedAsMoreUnitsThanBytes) {
    platform::SortKeyMaker maker;
    for (const char* letter : {"\xC7\x9F", "\xC7\x95", "\xCE\x90", "\xE1\xBE\x82"}) {
        std::string prefix;
        for (int i = 0; i < 40; ++i)
            prefix += letter;
        const std::string shorter = prefix + std::string(40, 'a');
        const std::string longer = shorter + "a";
        std::vector<std::uint8_t> shorterKey, longerKey;
        maker.AppendKey(shorter, shorterKey);
        maker.AppendKey(longer, longerKey);
        EXPECT_TRUE(std::lexicographical_compare(shorterKey.begin(), shorterKey.end(),
                                                 longerKey.begin(), longerKey.end()))
            << letter;
        EXPECT_LT(maker.Compare(shorter, longer), 0) << letter;
        EXPECT_EQ(maker.Compare(longer, longer), 0) << letter;
    }
}

// Each thread makes keys with a copy of one maker: a copy must make the keys a
// maker of its own makes, whatever the model did before and after it was copied.
TEST(SortKeys, ACopyMakesTheKeysOfItsModel) {
    auto model = std::make_unique<platform::SortKeyMaker>();
    std::vector<std::uint8_t> used;
    model->AppendKey("\xE3\x82\xA2\xE3\x83\xBC-straße", used);
    platform::SortKeyMaker copy(*model);
    model.reset();
    platform::SortKeyMaker own;
    for (const std::string& line : words) {
        std::vector<std::uint8_t> fromCopy, fromOwn;
        copy.AppendKey(line, fromCopy);
        own.AppendKey(line, fromOwn);
        EXPECT_EQ(fromCopy, fromOwn) << testing::PrintToString(line);
    }
}

// Keys may be made on fewer threads than are given, never on none or on more; text
// of nothing but ASCII gets them all on every system.
TEST(SortKeys, KeyThreadsStayWithinTheThreadsGiven) {
    const std::string texts[] = {"", "plain words\n", "\x82\xA0\x82\xA2\n", "\xE3\x81\x82\n",
                                 std::string(1000, 'a') + "\xB1"};
    for (const std::string& text : texts) {
        for (unsigned threads : {1u, 2u, 15u}) {
            const unsigned keyThreads = platform::SortKeyThreads(text, threads);
            EXPECT_GE(keyThreads, 1u) << testing::PrintToString(text);
            EXPECT_LE(keyThreads, threads) << testing::PrintToString(text);
        }
    }
    EXPECT_EQ(platform::SortKeyThreads("plain words\n", 15), 15u);
    EXPECT_EQ(platform::SortKeyThreads("", 15), 15u);
}

} // namespace
