// Run when the program is built: compiles the collation rules of the default table
// and of every locale into ICU's binary form, so that a run opens its collation at
// once instead of building it from rules (which takes up to a quarter of a second).
//
//   quorle_compile_collation DIRECTORY
//
// writes DIRECTORY/CompiledOrders.bin, each distinct collation once, and
// DIRECTORY/CompiledOrders.cpp, which puts that file into the program (by a path
// relative to the assembler's include path, which the build gives) and finds each
// order's binary in it by the order's name. A binary is only good for the ICU it
// was made with; the program falls back to the rules when its ICU refuses one.
#include "IcuText/IcuText.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unicode/ucol.h>

namespace {

using platform::icu_text::kLocaleOrders;
using platform::icu_text::LocaleOrder;
using platform::icu_text::OpenRules;

[[noreturn]] void Fail(const std::string& what, UErrorCode status) {
    std::fprintf(stderr, "quorle_compile_collation: %s: %s\n", what.c_str(), u_errorName(status));
    std::exit(1);
}

struct Compiled {
    std::vector<std::uint8_t> binary;
    std::u16string casedContractions;
};

// A C++ literal of UTF-16 text, every unit past ASCII written as its code.
std::string Literal(const std::u16string& text) {
    std::string literal = "u\"";
    char code[16];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == u'\n') {
            literal += "\\n";
        } else if (unit >= 0x20 && unit < 0x7F && unit != u'"' && unit != u'\\' && unit != u'?') {
            literal += char(unit);
        } else if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()) {
            const char32_t c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[++i] - 0xDC00);
            std::snprintf(code, sizeof code, "\\U%08X", unsigned(c));
            literal += code;
        } else {
            std::snprintf(code, sizeof code, "\\u%04X", unsigned(unit));
            literal += code;
        }
    }
    return literal + "\"";
}

// The letters as a C++ initializer.
std::string Letters(const platform::icu_text::ContractionLetters& letters) {
    std::string text =
        "{" + std::to_string(letters.starts) + "u, " + std::to_string(letters.continues) + "u, {";
    for (std::size_t i = 0; i < letters.follows.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(letters.follows[i]) + "u";
    return text + "}}";
}

Compiled Compile(const LocaleOrder* order) {
    const std::string name = order == nullptr ? "the default table" : order->name;
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    UCollator* collator = OpenRules(order, status, &where);
    if (U_FAILURE(status))
        Fail(name + ", rule line " + std::to_string(where.line) + " offset " +
                 std::to_string(where.offset),
             status);
    int32_t size = ucol_cloneBinary(collator, nullptr, 0, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR)
        status = U_ZERO_ERROR;
    std::vector<std::uint8_t> binary(std::size_t(size > 0 ? size : 0));
    ucol_cloneBinary(collator, binary.data(), size, &status);
    std::u16string cased = platform::icu_text::CasedContractions(collator, status);
    ucol_close(collator);
    if (U_FAILURE(status))
        Fail(name, status);
    return {binary, cased};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: quorle_compile_collation DIRECTORY\n", stderr);
        return 2;
    }
    const std::string directory = argv[1];
    std::vector<const LocaleOrder*> orders{nullptr};
    for (const LocaleOrder& order : kLocaleOrders)
        orders.push_back(&order);

    // Locales that come to the same collation share one binary; each starts on a
    // 16-byte boundary of the file, as ICU reads its data in place.
    std::vector<std::uint8_t> all;
    std::vector<std::pair<std::size_t, std::size_t>> binaries; // offset, size
    // The table holds offsets, not pointers, so that it needs no relocation when the
    // program starts: into the binaries, and into one pool of the contractions.
    std::ofstream source(directory + "/CompiledOrders.cpp");
    source << "// Made by quorle_compile_collation; the binaries are in CompiledOrders.bin beside "
              "it.\n#include \"IcuText/IcuText.h\"\n\n"
              "asm(\".section .rodata\\n.balign 16\\n.globl quorle_compiled_orders\\n"
              ".hidden quorle_compiled_orders\\nquorle_compiled_orders:\\n"
              ".incbin \\\"CompiledOrders.bin\\\"\\n.previous\");\n"
              "extern \"C\" const std::uint8_t quorle_compiled_orders[];\n\n"
              "namespace platform::icu_text {\nnamespace {\n\n"
              "struct Compiled {\n    char name[kLocaleNameSize];\n"
              "    std::uint32_t offset, size;\n"
              "    std::uint32_t contractionsAt, contractionsSize; // in kContractions\n"
              "    ContractionLetters letters;\n};\n"
              "constexpr Compiled kCompiled[] = {\n";
    std::string contractions;
    std::size_t contractionsAt = 0;
    for (const LocaleOrder* order : orders) {
        const Compiled compiled = Compile(order);
        const std::vector<std::uint8_t>& binary = compiled.binary;
        std::size_t offset = 0;
        auto same = std::find_if(binaries.begin(), binaries.end(), [&](const auto& known) {
            return known.second == binary.size() &&
                   std::equal(binary.begin(), binary.end(),
                              all.begin() + std::ptrdiff_t(known.first));
        });
        if (same != binaries.end()) {
            offset = same->first;
        } else {
            all.resize((all.size() + 15) / 16 * 16);
            offset = all.size();
            all.insert(all.end(), binary.begin(), binary.end());
            binaries.emplace_back(offset, binary.size());
        }
        const std::string name = order == nullptr ? "" : order->name;
        source << "    {\"" << name << "\", " << offset << "u, " << binary.size() << "u, "
               << contractionsAt << "u, " << compiled.casedContractions.size() << "u, "
               << Letters(platform::icu_text::ContractionLettersOf(compiled.casedContractions))
               << "},\n";
        if (!compiled.casedContractions.empty())
            contractions +=
                "    // " + name + "\n    " + Literal(compiled.casedContractions) + "\n";
        contractionsAt += compiled.casedContractions.size();
    }
    source << "};\n\n// The cased contractions of every order, one after another.\n"
              "constexpr char16_t kContractions[] =\n"
           << contractions << "    u\"\";\n\n} // namespace\n\n"
           << "CompiledOrder CompiledOrderNamed(std::string_view name) {\n"
              "    for (const Compiled& compiled : kCompiled)\n"
              "        if (compiled.name == name)\n"
              "            return {quorle_compiled_orders + compiled.offset, compiled.size,\n"
              "                    {kContractions + compiled.contractionsAt, "
              "compiled.contractionsSize},\n"
              "                    compiled.letters};\n"
              "    return {nullptr, 0, {}, {}};\n}\n\n} // namespace platform::icu_text\n";
    std::ofstream out(directory + "/CompiledOrders.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(all.data()), std::streamsize(all.size()));
    out.close();
    source.close();
    if (!out || !source)
        Fail("cannot write " + directory, U_FILE_ACCESS_ERROR);
    return 0;
}
