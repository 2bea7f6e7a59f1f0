// The Linux build's code set: which code sets the C library names are read as they
// are, and which cannot stand for an ANSI code page and are read as the C locale's;
// and the program's own Shift-JIS texts converted into them for a terminal.
#include "platform/IcuText/IcuText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using platform::icu_text::CodeSetNamed;
using platform::icu_text::ConvertShiftJis;

TEST(CodeSets, TheCLibrarysCp949IsTheUnifiedHangulCode) {
    // 8141 lies in the unified code's extension, B0A1 B0A2 in its KS X 1001 rows:
    // IBM's table of that name has neither as these syllables.
    for (const char* name : {"CP949", "UHC"}) {
        const auto codeSet = CodeSetNamed(name);
        ASSERT_FALSE(codeSet.utf8) << name;
        const auto converter = platform::icu_text::OpenConverter(codeSet);
        std::vector<UChar> decoded;
        platform::icu_text::Decode(codeSet, converter.get(), "\x81\x41\xB0\xA1\xB0\xA2", decoded);
        EXPECT_EQ(decoded, (std::vector<UChar>{0xAC02, 0xAC00, 0xAC01})) << name;
    }
}

TEST(CodeSets, ThoseHoldingAsciiAreReadAsTheyAre) {
    for (const char* name :
         {"ISO-8859-1", "ISO-8859-15", "CP1252", "KOI8-R", "EUC-JP", "GB18030", "BIG5"}) {
        const auto codeSet = CodeSetNamed(name);
        EXPECT_FALSE(codeSet.utf8) << name;
        EXPECT_FALSE(codeSet.shiftJis) << name;
        EXPECT_EQ(codeSet.converterName, name);
    }
    // The C library's Shift-JIS has a yen sign at 5C; code page 932, which the
    // program reads it as, has ASCII there.
    for (const char* name : {"SHIFT_JIS", "SJIS", "cp932"})
        EXPECT_TRUE(CodeSetNamed(name).shiftJis) << name;
    EXPECT_TRUE(CodeSetNamed("UTF-8").utf8);
    EXPECT_TRUE(CodeSetNamed("ANSI_X3.4-1968").utf8); // the C locale's
}

TEST(CodeSets, ThoseWhoseAsciiBytesAreOtherCharactersAreTheCLocales) {
    // Wide forms, compressed Unicode, 7-bit double-byte sets, EBCDIC; a stateful
    // code set whose escapes change what the bytes after them are; and IBM's table
    // of an OEM code page, which exchanges three controls.
    for (const char* name : {"UTF-32", "UCS-4", "UTF-16", "UTF-16LE", "BOCU-1", "GB_2312-80",
                             "ibm-971", "ibm-16684", "IBM037", "ISO-2022-JP", "IBM437"}) {
        const auto codeSet = CodeSetNamed(name);
        EXPECT_TRUE(codeSet.utf8) << name;
        EXPECT_EQ(codeSet.converterName, "UTF-8") << name;
    }
    EXPECT_TRUE(CodeSetNamed("no-such-code-set").utf8);
}

// Half-width katakana ｱ, then ソ and 表, whose second bytes are 5C, a backslash.
constexpr std::string_view kShiftJisText = "\xB1\x83\x5C\x95\x5C!";

TEST(CodeSets, OwnTextsAreConvertedWhatTheCodeSetCannotHoldAsQuestionMarks) {
    struct Row {
        const char* codeSet;
        std::string_view converted;
    };
    for (const Row& row : {Row{"UTF-8", "ｱソ表!"}, Row{"EUC-JP", "\x8E\xB1\xA5\xBD\xC9\xBD!"},
                           Row{"ISO-8859-1", "\?\?\?!"}, Row{"KOI8-R", "\?\?\?!"}}) {
        char into[64];
        std::size_t size = 0;
        ASSERT_TRUE(
            ConvertShiftJis(kShiftJisText, CodeSetNamed(row.codeSet), into, sizeof into, size))
            << row.codeSet;
        EXPECT_EQ(std::string_view(into, size), row.converted) << row.codeSet;
    }
}

TEST(CodeSets, AnOwnTextThatDoesNotFitIsNotConverted) {
    const auto utf8 = CodeSetNamed("UTF-8");
    char into[16];
    std::size_t size = 0;
    // ｱソ表 take 9 bytes in UTF-8, and the ! a tenth.
    EXPECT_FALSE(ConvertShiftJis(kShiftJisText, utf8, into, 9, size));
    EXPECT_TRUE(ConvertShiftJis(kShiftJisText, utf8, into, 10, size));
    EXPECT_EQ(size, 10u);
    EXPECT_TRUE(ConvertShiftJis({}, utf8, into, 0, size));
    EXPECT_EQ(size, 0u);
}

// A line longer than ICU's converter takes in one call is given to it in windows: a
// character that a window's end cuts is kept for the next, so the windows decode as
// the whole text does, after what the output held before.
TEST(CodeSets, ConvertersDecodeWindowsAsTheWholeText) {
    struct Row {
        const char* codeSet;
        std::string_view text;
        std::vector<UChar> decoded;
    };
    const Row rows[] = {
        {"CP1252", "\x80\x9Az", {0x20AC, 0x0161, 'z'}},
        {"KOI8-R", "\xC9\xE9", {0x0438, 0x0418}},
        {"EUC-JP", "\x8F\xB0\xA1\xA4\xA2", {0x4E02, 0x3042}},
        {"GB18030", "\x95\x32\x82\x36\x81\x30\x81\x30\xB0\xA1", {0xD840, 0xDC00, 0x80, 0x554A}},
        {"BIG5", "\xA4\x40\xA4\x41", {0x4E00, 0x4E59}},
        {"CP949", "\x81\x41\xB0\xA1", {0xAC02, 0xAC00}},
    };
    // Bytes of every kind at every place: the code sets' leads, second bytes among
    // ASCII letters and digits, sequences cut short, bytes no code set has.
    std::string mixed;
    std::uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245 + 12345;
        const unsigned pick = seed >> 16;
        mixed += pick % 4 == 0 ? "0Aa@\n"[pick / 4 % 5] : char(0x80 + pick / 4 % 0x80);
    }
    for (const Row& row : rows) {
        const auto codeSet = CodeSetNamed(row.codeSet);
        ASSERT_TRUE(codeSet.DecodesByConverter()) << row.codeSet;
        const auto converter = platform::icu_text::OpenConverter(codeSet);
        std::vector<UChar> whole;
        platform::icu_text::Decode(codeSet, converter.get(), mixed, whole);
        EXPECT_GT(whole.size(), mixed.size() / 2) << row.codeSet;
        for (std::size_t window : {1, 2, 3, 5, 8, 4096}) {
            std::vector<UChar> decoded{0x1234};
            platform::icu_text::Decode(codeSet, converter.get(), row.text, decoded, window);
            decoded.erase(decoded.begin());
            EXPECT_EQ(decoded, row.decoded) << row.codeSet << " in windows of " << window;
            decoded = {0x1234};
            platform::icu_text::Decode(codeSet, converter.get(), mixed, decoded, window);
            decoded.erase(decoded.begin());
            EXPECT_EQ(decoded, whole) << row.codeSet << " in windows of " << window;
        }
    }
}

// The pairs of each lead are read when a text first holds one, by whichever thread
// meets it: threads starting at different leads must all read every pair as ICU's
// converter reads that pair alone, a pair it cannot read as one character being the
// code page's default character.
TEST(CodeSets, ShiftJisPairsAreTheConvertersOnEveryThread) {
    using platform::icu_text::ShiftJis;
    std::vector<UChar> expected(ShiftJis::kLeads * 256);
    {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open("windows-31j", &status);
        ASSERT_TRUE(U_SUCCESS(status));
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        for (int slot = 0; slot < int(ShiftJis::kLeads); ++slot)
            for (int trail = 0; trail < 256; ++trail) {
                const char pair[] = {char(ShiftJis::LeadOfSlot(slot)), char(trail)};
                UChar units[4];
                status = U_ZERO_ERROR;
                ucnv_reset(converter);
                const int32_t length = ucnv_toUChars(converter, units, 4, pair, 2, &status);
                expected[std::size_t(slot) * 256 + std::size_t(trail)] =
                    U_SUCCESS(status) && length == 1 ? units[0] : ShiftJis::kDefault;
            }
        ucnv_close(converter);
    }
    constexpr unsigned kThreads = 6;
    std::vector<std::vector<UChar>> read(kThreads);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ShiftJis reader;
            read[t].resize(expected.size());
            for (std::size_t k = 0; k < ShiftJis::kLeads; ++k) {
                const std::size_t slot = (k + t * 11) % ShiftJis::kLeads;
                for (int trail = 0; trail < 256; ++trail) {
                    const std::uint8_t pair[] = {ShiftJis::LeadOfSlot(int(slot)),
                                                 std::uint8_t(trail)};
                    std::size_t i = 0;
                    const UChar unit = reader.Next(pair, i, 2);
                    // A zero second byte ends the text there, as a line's end does.
                    read[t][slot * 256 + std::size_t(trail)] =
                        trail == 0 || i == 2 ? unit : UChar(0xFFFF);
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t slot = 0; slot < ShiftJis::kLeads; ++slot)
        expected[slot * 256] = ShiftJis::kDefault;
    for (unsigned t = 0; t < kThreads; ++t)
        for (std::size_t at = 0; at < expected.size(); ++at)
            ASSERT_EQ(read[t][at], expected[at])
                << "thread " << t << ", pair " << std::hex
                << int(ShiftJis::LeadOfSlot(int(at / 256))) << ' ' << at % 256;
}

} // namespace
