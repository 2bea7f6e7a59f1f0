// Asks the Windows collation about the lines of a file, for measuring how far
// another build's order is from it. Runs on Windows or under Wine.
//
//   windows_order locale               the user locale and the code pages in force
//   windows_order pairs FILE [-n N] [-e]
//   windows_order pairsw FILE [-n N] [-e]
//       CompareString for each pair of neighbouring lines: a summary line, then
//       up to N (10) pairs that Windows orders the other way, with -e also those it
//       holds equal, as "LINE > first<TAB>second" (LINE counts from 1)
//   windows_order keys FILE
//   windows_order keysw FILE
//       each line's sort key in hex, one line each
//
// The plain modes take lines in the ANSI code page and call the A functions; the
// w modes take UTF-8 lines and call the W functions, so that characters outside
// the code page can be asked about. Lines end with LF or CR LF.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <string_view>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

constexpr DWORD kFlags = NORM_IGNORECASE;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "windows_order: %s (error %lu)\n", what, GetLastError());
    std::exit(1);
}

[[noreturn]] void Usage() {
    std::fputs("usage: windows_order locale | pairs[w] FILE [-n N] [-e] | keys[w] FILE\n", stderr);
    std::exit(2);
}

void Write(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        Fail("cannot write the output");
}

std::vector<std::string> ReadLines(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        Fail("cannot open the file");
    std::string text;
    char block[1 << 16];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
        text.append(block, got);
    if (std::ferror(file))
        Fail("cannot read the file");
    std::fclose(file);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
        lines.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

std::wstring Wide(const std::string& line) {
    if (line.empty())
        return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, line.data(), int(line.size()), nullptr, 0);
    if (length == 0)
        Fail("a line is not UTF-8");
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line.data(), int(line.size()), wide.data(), length);
    return wide;
}

// CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN; explicit lengths, so every
// byte of a line is compared, NUL included.
int Compare(const std::string& a, const std::string& b, bool wide) {
    int result;
    if (wide) {
        std::wstring wa = Wide(a), wb = Wide(b);
        result = CompareStringW(LOCALE_USER_DEFAULT, kFlags, wa.c_str(), int(wa.size()), wb.c_str(),
                                int(wb.size()));
    } else {
        result = CompareStringA(LOCALE_USER_DEFAULT, kFlags, a.c_str(), int(a.size()), b.c_str(),
                                int(b.size()));
    }
    if (result == 0)
        Fail("CompareString failed");
    return result;
}

// LCMapString refuses an empty text; an empty line gets an empty key.
std::string Key(const std::string& line, bool wide) {
    if (line.empty())
        return {};
    std::wstring text = wide ? Wide(line) : std::wstring();
    auto map = [&](char* out, int size) {
        return wide ? LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | kFlags, text.c_str(),
                                   int(text.size()), reinterpret_cast<wchar_t*>(out), size)
                    : LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | kFlags, line.c_str(),
                                   int(line.size()), out, size);
    };
    int length = map(nullptr, 0);
    if (length == 0)
        Fail("LCMapString failed");
    std::string key(std::size_t(length), '\0');
    if (map(key.data(), length) != length)
        Fail("LCMapString failed");
    return key;
}

void PrintKeys(const std::vector<std::string>& lines, bool wide) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const std::string& line : lines) {
        for (unsigned char byte : Key(line, wide)) {
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
        out += '\n';
        if (out.size() > (1 << 16)) {
            Write(out);
            out.clear();
        }
    }
    Write(out);
}

void PrintPairs(const std::vector<std::string>& lines, bool wide, long shown, bool showEqual) {
    long counts[3] = {0, 0, 0};
    std::string listed;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        int result = Compare(lines[i - 1], lines[i], wide);
        ++counts[result - 1];
        if (result == CSTR_LESS_THAN || (result == CSTR_EQUAL && !showEqual) || shown <= 0)
            continue;
        --shown;
        listed += std::to_string(i) + (result == CSTR_EQUAL ? " = " : " > ") + lines[i - 1] + '\t' +
                  lines[i] + '\n';
    }
    Write("pairs " + std::to_string(lines.empty() ? 0 : lines.size() - 1) + " less " +
          std::to_string(counts[0]) + " equal " + std::to_string(counts[1]) + " greater " +
          std::to_string(counts[2]) + '\n');
    Write(listed);
}

void PrintLocale() {
    wchar_t user[LOCALE_NAME_MAX_LENGTH], system[LOCALE_NAME_MAX_LENGTH];
    if (GetUserDefaultLocaleName(user, LOCALE_NAME_MAX_LENGTH) == 0 ||
        GetSystemDefaultLocaleName(system, LOCALE_NAME_MAX_LENGTH) == 0)
        Fail("no locale name");
    std::printf("user %ls lcid %04lx system %ls ansi %u oem %u\n", user, GetUserDefaultLCID(),
                system, GetACP(), GetOEMCP());
}

} // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2)
        Usage();
    std::string mode = argv[1];
    if (mode == "locale" && argc == 2) {
        PrintLocale();
        return 0;
    }
    if (argc < 3)
        Usage();
    bool wide = mode.back() == 'w';
    std::string base = wide ? mode.substr(0, mode.size() - 1) : mode;
    long shown = 10;
    bool showEqual = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc)
            shown = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "-e") == 0)
            showEqual = true;
        else
            Usage();
    }
    if (base == "keys" && argc == 3)
        PrintKeys(ReadLines(argv[2]), wide);
    else if (base == "pairs")
        PrintPairs(ReadLines(argv[2]), wide, shown, showEqual);
    else
        Usage();
    if (std::fflush(stdout) != 0)
        Fail("cannot write the output");
    return 0;
}
