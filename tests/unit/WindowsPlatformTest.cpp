// The Windows platform: command-line splitting, the ANSI code page services, sort
// keys against CompareStringA, and files. Runs under Wine as well as on Windows.
#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/Threads.h"
#include "platform/Windows/CommandLine.h"

#include <gtest/gtest.h>

#include "platform/Windows/WindowsApi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(WindowsCommandLine, Splits) {
    struct Case {
        std::string line;
        Lines parameters;
    };
    const Case cases[] = {
        {"quorle.exe /R /d", {"quorle.exe", "/R", "/d"}},
        {"\"C:\\Program Files\\q.exe\" /O\"my file.txt\"",
         {"C:\\Program Files\\q.exe", "/Omy file.txt"}},
        {"q a\"b c\"d e", {"q", "ab cd", "e"}},
        {"q \"\" /R", {"q", "/R"}},
        {"q \"\"/R", {"q", "/R"}},
        {"q \"\"\"\" /R", {"q", "/R"}},
        {"q /R\"\"x", {"q", "/Rx"}},
        {"q \"\"\"", {"q", ""}},
        {"q \"open to the end ", {"q", "open to the end "}},
        {"q\t/R\x01/D\r\n", {"q", "/R", "/D"}},
        {"q \"a\tb\"", {"q", "a\tb"}},
        {"q \\\"a b\\\"", {"q", "\\a b\\"}},
        {"q /I\x95\x5C\x81\x40x", {"q", "/I\x95\x5C\x81\x40x"}},
        {"   ", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::windows::SplitCommandLine(c.line), c.parameters)
            << testing::PrintToString(c.line);
}

TEST(WindowsCommandLine, ProgramPathIsTheModulePath) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    EXPECT_EQ(platform::ProgramPath(), std::string(path, length));
    EXPECT_FALSE(platform::ProgramParameters(0, nullptr).empty());
}

// Code page 1252.
TEST(WindowsText, WesternCodePage) {
    ASSERT_EQ(GetACP(), 1252u);
    EXPECT_EQ(platform::CharacterLength("\x95\x5C", 0), 1u);
    EXPECT_EQ(platform::LowerCase("\xC9T\xC9 QUORLE.EXE"), "\xE9t\xE9 quorle.exe");
    EXPECT_EQ(platform::LowerCase(std::string("A\0B", 3)), std::string("a\0b", 3));
    EXPECT_TRUE(platform::SameTextIgnoreCase("\xE9", "\xC9"));
    EXPECT_TRUE(platform::SameTextIgnoreCase("/i", "/I"));
    EXPECT_FALSE(platform::SameTextIgnoreCase("/i", "-I"));
    EXPECT_FALSE(platform::SameTextIgnoreCase("/e", "/\xE9"));
    EXPECT_FALSE(platform::SameTextIgnoreCase("/", "/I"));
    // Only "\" and ":" separate; "/" is an ordinary character.
    EXPECT_EQ(platform::FileNamePart("d:\\x,y\\out.txt"), "out.txt");
    EXPECT_EQ(platform::FileNamePart("d:out.txt"), "out.txt");
    EXPECT_EQ(platform::FileNamePart("dir/out.txt"), "dir/out.txt");
    EXPECT_EQ(platform::FileNamePart("d:\\out\\"), "");
}

// Code page 932.
TEST(ShiftJisWindowsText, JapaneseCodePage) {
    ASSERT_EQ(GetACP(), 932u);
    EXPECT_EQ(platform::CharacterLength("\x95\x5C", 0), 2u);
    EXPECT_EQ(platform::CharacterLength(std::string("\x95\0", 2), 0), 1u);
    EXPECT_EQ(platform::FileNamePart("c:\\\x95\x5C"), "\x95\x5C"); // 表: trail byte 5C
    EXPECT_EQ(platform::FileNamePart("c:\\\x95\x5C\\x"), "x");
    EXPECT_EQ(platform::LowerCase("\x82\x60QUORLE\x95\x5C"), "\x82\x81quorle\x95\x5C"); // Ａ
    // No character: neither lower-cased nor replaced.
    EXPECT_EQ(platform::LowerCase("\x82 A\x95"), "\x82 a\x95");
    EXPECT_TRUE(platform::SameTextIgnoreCase("/\x82\x60", "/\x82\x81"));
    EXPECT_FALSE(platform::SameTextIgnoreCase("/\x82\xA0", "/\x83\x41")); // あ, ア
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

int KeyOrder(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end()))
        return -1;
    return a == b ? 0 : 1;
}

// Every pair of lines must order by key as CompareStringA orders them.
void ExpectKeysOrderAsCompareStringA(const Lines& lines) {
    platform::SortKeyMaker maker;
    std::vector<std::vector<std::uint8_t>> keys(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        maker.AppendKey(lines[i], keys[i]);
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = 0; j < lines.size(); ++j) {
            int direct =
                CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE,
                               lines[i].empty() ? "" : lines[i].data(), int(lines[i].size()),
                               lines[j].empty() ? "" : lines[j].data(), int(lines[j].size()));
            ASSERT_NE(direct, 0) << "CompareStringA failed";
            EXPECT_EQ(Sign(maker.Compare(lines[i], lines[j])), direct - 2);
            EXPECT_EQ(KeyOrder(keys[i], keys[j]), direct - 2)
                << testing::PrintToString(lines[i]) << " vs " << testing::PrintToString(lines[j]);
        }
}

const Lines kCommonLines = {
    "",
    "a",
    "A",
    "b",
    "B",
    "ab",
    "AB",
    "a b",
    "a-b",
    "ab-",
    "-ab",
    "a'b",
    "co-op",
    "coop",
    "Coop",
    "a\tb",
    "a ",
    " ",
    "  ",
    "!",
    "~",
    "10",
    "9",
    "09",
    "\x01",
    "\x7F",
    "z",
    std::string("\0", 1),
    std::string("a\0b", 3),
    std::string("a\0", 2),
    std::string("\0a", 2),
};

TEST(WindowsCollation, KeysOrderAsCompareStringA) {
    ASSERT_EQ(GetACP(), 1252u);
    Lines lines = kCommonLines;
    const Lines western = {"\xE9", "\xC9", "e",    "E",     "f",    "\xEA",    "\xE8", "\xFF",
                           "\x9F", "y",    "\x81", "z\xFF", "\xDF", "ss",      "SS",   "\xE6",
                           "ae",   "\xC6", "\x80", "\xA0",  "\xAD", "co\xADop"};
    lines.insert(lines.end(), western.begin(), western.end());
    ExpectKeysOrderAsCompareStringA(lines);

    platform::SortKeyMaker maker;
    EXPECT_EQ(maker.Compare("ABC", "abc"), 0);
    EXPECT_EQ(maker.Compare("\xC9T\xC9", "\xE9t\xE9"), 0);
    EXPECT_LT(maker.Compare("abc", "abd"), 0);
    EXPECT_NE(maker.Compare("e", "\xE9"), 0); // accents still order
}

TEST(ShiftJisWindowsCollation, KeysOrderAsCompareStringA) {
    ASSERT_EQ(GetACP(), 932u);
    Lines lines = kCommonLines;
    const Lines japanese = {
        "\x82\xA0",         // あ
        "\x83\x41",         // ア
        "\xB1",             // ｱ
        "\x82\xA2",         // い
        "\x82\x60",         // Ａ
        "\x82\x81",         // ａ
        "\x88\x9F",         // 亜
        "\x95\x5C",         // 表
        "\x81\x5B",         // ー
        "\x82\xA0\x81\x5B", // あー
        "\x81\x40",         // full-width space
        "\x82",             // a lead byte alone
        "\x82 ",            // a lead byte before a byte that cannot follow it
        "\xA0",
        "\xFD",
        "a\x82\xA0",
    };
    lines.insert(lines.end(), japanese.begin(), japanese.end());
    // Half-width kana keys run longer than the first guess at their size.
    lines.push_back(std::string(300, '\xB1') + "\xB2");
    lines.push_back(std::string(300, '\xB1') + "\xB1");
    ExpectKeysOrderAsCompareStringA(lines);
}

// Over a standard process heap, Japanese keys are made on one thread (the system's
// collation takes blocks from that heap for kana, and threads wait on its lock);
// text of nothing but ASCII holds no kana, wherever its first high byte would fall.
TEST(ShiftJisWindowsCollation, KanaKeysStayOnOneThreadOverAStandardHeap) {
    ASSERT_EQ(GetACP(), 932u);
    ULONG heapKind = 0;
    ASSERT_TRUE(HeapQueryInformation(GetProcessHeap(), HeapCompatibilityInformation, &heapKind,
                                     sizeof heapKind, nullptr));
    const unsigned limited = heapKind == 2 ? 8u : 1u; // 2: the low-fragmentation heap
    const std::string ascii(19, 'k');
    EXPECT_EQ(platform::SortKeyThreads(ascii, 8), 8u);
    for (std::size_t at = 0; at < ascii.size(); ++at) {
        std::string text = ascii;
        text[at] = '\xB1'; // a half-width katakana
        EXPECT_EQ(platform::SortKeyThreads(text, 8), limited) << "high byte at " << at;
    }
}

// A directory of its own for each test, emptied again afterwards.
class WindowsFiles : public testing::Test {
  protected:
    void SetUp() override {
        char temporary[MAX_PATH];
        ASSERT_NE(GetTempPathA(sizeof temporary, temporary), 0u);
        static int made = 0;
        directory = std::string(temporary) + "quorle-test-" +
                    std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made);
        ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));
    }

    void TearDown() override {
        for (const std::string& name : Listing())
            DeleteFileA(Path(name).c_str()) || RemoveDirectoryA(Path(name).c_str());
        RemoveDirectoryA(directory.c_str());
    }

    std::string Path(const std::string& name) const { return directory + "\\" + name; }

    void Write(const std::string& name, const std::string& text) const {
        HANDLE file = CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr));
        CloseHandle(file);
    }

    std::string Read(const std::string& name) const {
        platform::TextBuffer text;
        platform::ReadInputFile(Path(name), text);
        return std::string(text.begin(), text.end());
    }

    Lines Listing() const {
        Lines names;
        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA(Path("*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        do
            if (std::string(entry.cFileName) != "." && std::string(entry.cFileName) != "..")
                names.push_back(entry.cFileName);
        while (FindNextFileA(search, &entry));
        FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    }

    void Sort(const std::string& inputName, const std::string& outputName, const Lines& result,
              std::uint64_t resultSize = 0) const {
        platform::TextBuffer text;
        platform::ReadInputFile(Path(inputName), text);
        platform::OutputFile output = platform::OpenOutputFile(Path(outputName), resultSize);
        for (const std::string& line : result)
            platform::WriteLine(*output, line);
        platform::CloseOutputFile(std::move(output));
    }

    std::string directory;
};

TEST_F(WindowsFiles, ExistenceTest) {
    Write("a.txt", "x");
    ASSERT_TRUE(CreateDirectoryA(Path("d1").c_str(), nullptr));
    Write("d2", "x");
    EXPECT_TRUE(platform::FileExists(Path("a.txt")));
    EXPECT_TRUE(platform::FileExists(Path("A.TXT")));
    EXPECT_FALSE(platform::FileExists(Path("b.txt")));
    EXPECT_FALSE(platform::FileExists(Path("d1")));
    EXPECT_FALSE(platform::FileExists(directory));
    EXPECT_FALSE(platform::FileExists(""));
    EXPECT_FALSE(platform::FileExists(std::string("a.txt\0", 6)));
    // A pattern exists when some entry that is not a directory matches it.
    EXPECT_TRUE(platform::FileExists(Path("*.txt")));
    EXPECT_TRUE(platform::FileExists(Path("d?")));
    EXPECT_FALSE(platform::FileExists(Path("d1*")));
    EXPECT_FALSE(platform::FileExists(Path("*.none")));
}

TEST_F(WindowsFiles, ReadsTheWholeFileAsItIs) {
    std::string text("b\r\na\n\x1A\0z", 8);
    for (std::size_t i = 0; text.size() < (7u << 19) + 13; ++i)
        text += std::to_string(i * 7919) + "q";
    Write("in.txt", text);
    // A large file is read in parts on several threads; the parts meet exactly.
    for (unsigned threads : {1u, 3u}) {
        platform::TextBuffer read = {'o', 'l', 'd'};
        platform::Workers workers(threads - 1);
        platform::ReadInputFile(Path("in.txt"), read, &workers);
        EXPECT_TRUE(std::string(read.begin(), read.end()) == text) << threads << " threads";
    }
}

// Sorting a file onto itself, under any spelling of its name, replaces it only once
// the result is complete, and leaves nothing else behind.
TEST_F(WindowsFiles, SortingAFileOntoItselfReplacesIt) {
    const Lines spellings = {"f.txt", "F.TXT", ".\\f.txt"};
    for (const std::string& spelling : spellings) {
        Write("f.txt", "b\r\na\r\n");
        platform::TextBuffer text;
        platform::ReadInputFile(Path("f.txt"), text);
        platform::OutputFile output = platform::OpenOutputFile(Path(spelling));
        platform::WriteLine(*output, "a");
        platform::WriteLine(*output, "b");
        EXPECT_EQ(Read("f.txt"), "b\r\na\r\n") << "replaced before it was complete";
        EXPECT_EQ(Listing().size(), 2u) << "the result goes to a file beside it";
        platform::CloseOutputFile(std::move(output));
        EXPECT_EQ(Read("f.txt"), "a\r\nb\r\n") << spelling;
        EXPECT_EQ(Listing(), Lines{"f.txt"}) << spelling;
    }
}

// Written over in place, after room for the result is made: the file ends up exactly
// the result, whether that is longer or shorter than what it held.
TEST_F(WindowsFiles, AHardLinkedFileIsWrittenInPlace) {
    struct Case {
        std::string before;
        Lines result;
        std::uint64_t resultSize;
    };
    const Case cases[] = {{"b\r\na\r\n", {"a", "b"}, 0},
                          {"b\na\n", {"a", "b"}, 6},
                          {"c\r\nc\r\nc\r\nc\r\n", {"c"}, 12}};
    for (const Case& c : cases) {
        Write("f.txt", c.before);
        DeleteFileA(Path("g.txt").c_str());
        ASSERT_TRUE(CreateHardLinkA(Path("g.txt").c_str(), Path("f.txt").c_str(), nullptr));
        Sort("f.txt", "f.txt", c.result, c.resultSize);
        std::string expected;
        for (const std::string& line : c.result)
            expected += line + "\r\n";
        EXPECT_EQ(Read("f.txt"), expected) << c.resultSize;
        EXPECT_EQ(Read("g.txt"), expected) << c.resultSize;
        EXPECT_EQ(Listing(), (Lines{"f.txt", "g.txt"}));
    }
}

// An output file that is not the input is created, or replaced like the input: a
// reader finds its old content until the result is complete.
TEST_F(WindowsFiles, AnotherOutputFileIsCreatedOrReplaced) {
    Write("in.txt", "b\r\na\r\n");
    Sort("in.txt", "new.txt", {"a"});
    EXPECT_EQ(Read("new.txt"), "a\r\n");
    Write("old.txt", "a much longer text than the result\r\n");
    platform::OutputFile output = platform::OpenOutputFile(Path("old.txt"), 6);
    platform::WriteLine(*output, "a");
    platform::WriteLine(*output, "b");
    EXPECT_EQ(Read("old.txt"), "a much longer text than the result\r\n");
    platform::CloseOutputFile(std::move(output));
    EXPECT_EQ(Read("old.txt"), "a\r\nb\r\n");
    EXPECT_EQ(Read("in.txt"), "b\r\na\r\n");
    EXPECT_EQ(Listing(), (Lines{"in.txt", "new.txt", "old.txt"}));
}

} // namespace
