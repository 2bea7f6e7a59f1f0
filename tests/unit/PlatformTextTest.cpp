// Tests of the platform's text helpers: character steps, lower-casing, comparing
// without case and file name parts, in UTF-8 and Shift-JIS.
#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformText, CharacterStepsAndLowerCaseUnderUtf8) {
    EXPECT_EQ(platform::CharacterLength("a\xC3\xA9", 1), 2u); // é
    EXPECT_EQ(platform::CharacterLength("\xE8\xA1\xA8", 0), 3u);
    EXPECT_EQ(platform::CharacterLength("\xE8\xA1", 0), 2u); // cut short: one bad character
    EXPECT_EQ(platform::CharacterLength("\xFF"
                                        "a",
                                        0),
              1u);
    EXPECT_EQ(platform::LowerCase("QUORLE.EXE"), "quorle.exe");
    EXPECT_EQ(platform::LowerCase("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9"); // ÉTÉ
    EXPECT_EQ(platform::LowerCase("\xFF\xFE"), "\xFF\xFE");
    EXPECT_TRUE(platform::SameTextIgnoreCase("/i", "/I"));
    EXPECT_FALSE(platform::SameTextIgnoreCase("/i", "-I"));
    EXPECT_FALSE(platform::SameTextIgnoreCase("/", "/I"));
    EXPECT_EQ(platform::FileNamePart("d:\\x,y\\out.txt"), "out.txt");
    EXPECT_EQ(platform::FileNamePart("d:\\out\\"), "");
    EXPECT_EQ(platform::FileNamePart("plain"), "plain");
}

TEST(ShiftJisText, CharacterSteps) {
    EXPECT_EQ(platform::CharacterLength("\x95\x5C", 0), 2u);
    EXPECT_EQ(platform::CharacterLength("a\x95", 1), 1u); // a lone lead byte at the end
    EXPECT_EQ(platform::CharacterLength("\xB1", 0), 1u);  // half-width katakana
    // A lead byte takes the next byte even when it is no trail byte, but not a NUL.
    EXPECT_EQ(platform::CharacterLength("\x81/I", 0), 2u);
    EXPECT_EQ(platform::CharacterLength(std::string_view("\x81\0", 2), 0), 1u);
    EXPECT_EQ(platform::CharacterLength("\xA0\x40", 0), 1u); // no lead byte
}

} // namespace
