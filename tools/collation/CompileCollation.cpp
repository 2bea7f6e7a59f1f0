// Run when the program is built: compiles the collation rules of the default table
// and of every locale into ICU's binary form, so that a run opens its collation at
// once instead of building it from rules (which takes up to a quarter of a second).
//
//   quorle_compile_collation DIRECTORY
//
// writes DIRECTORY/CompiledOrders.bin, each distinct collation once, and
// DIRECTORY/CompiledOrders.cpp, which puts that file into the program (by a path
// relative to the assembler's include path, which the build gives) and finds each
// order's binary in it by the order's name, with what the key maker is to know of
// it (its cased contractions, its simple units). A binary is only good for the ICU it
// was made with; the program falls back to the rules when its ICU refuses one.
#include "IcuText/IcuText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <unicode/ucol.h>

namespace {

using platform::icu_text::kLocaleOrders;
using platform::icu_text::kSimpleKeyUnits;
using platform::icu_text::LocaleOrder;
using platform::icu_text::OpenRules;
using platform::icu_text::SimpleBlock;
using platform::icu_text::SimpleLevels;
using platform::icu_text::SimpleUnits;

[[noreturn]] void Fail(const std::string& what, UErrorCode status) {
    std::fprintf(stderr, "quorle_compile_collation: %s: %s\n", what.c_str(), u_errorName(status));
    std::exit(1);
}

struct Compiled {
    std::vector<std::uint8_t> binary;
    std::u16string casedContractions;
    bool hasSimpleUnits = false;
    std::unique_ptr<SimpleUnits> simpleUnits = std::make_unique<SimpleUnits>();
    std::unique_ptr<SimpleLevels> simpleLevels = std::make_unique<SimpleLevels>();
    std::vector<SimpleBlock> simpleBlocks = {}; // as simpleUnits->blocks counts them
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
    std::string text = "{";
    text.append(std::to_string(letters.starts)).append("u, ");
    text.append(std::to_string(letters.continues)).append("u, {");
    for (std::size_t i = 0; i < letters.follows.size(); ++i)
        text.append(i == 0 ? "" : ", ").append(std::to_string(letters.follows[i])).append("u");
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
    Compiled compiled{binary, cased};
    compiled.hasSimpleUnits = platform::icu_text::FindSimpleUnits(
        collator, *compiled.simpleUnits, *compiled.simpleLevels, compiled.simpleBlocks, status);
    ucol_close(collator);
    if (U_FAILURE(status))
        Fail(name, status);
    return compiled;
}

// A C++ initializer of numbers, in hexadecimal.
template <typename Number> std::string Numbers(const Number* numbers, std::size_t count) {
    std::string text = "{";
    char code[16];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(code, sizeof code, i % 16 == 15 ? "0x%X,\n" : "0x%X,", unsigned(numbers[i]));
        text += numbers[i] == 0 ? (i % 16 == 15 ? "0,\n" : "0,") : code;
    }
    return text + "}";
}

static_assert(std::has_unique_object_representations_v<SimpleUnits> &&
                  std::has_unique_object_representations_v<SimpleLevels> &&
                  std::has_unique_object_representations_v<SimpleBlock>,
              "compared by their bytes");

// The tables as C++ initializers.
std::string Initializer(const SimpleUnits& units) {
    std::string text = "{";
    text += Numbers(units.primaries, std::size(units.primaries)) + ",\n";
    text += Numbers(units.pairs, units.pairCount) + ", " + std::to_string(units.pairCount) + ",\n";
    text += Numbers(units.accents, std::size(units.accents)) + ",\n";
    text += Numbers(units.flags, std::size(units.flags)) + ",\n";
    text += Numbers(units.version, std::size(units.version)) + ",\n";
    text += Numbers(units.icu, std::size(units.icu)) + ",\n";
    text += Numbers(units.blocks, std::size(units.blocks)) + ",\n";
    text += Numbers(units.markWeights, std::size(units.markWeights)) + ",\n";
    text += Numbers(units.tertiaries, std::size(units.tertiaries)) + ",\n";
    text += Numbers(units.expansionPrimaries, std::size(units.expansionPrimaries)) + ",\n";
    text += Numbers(units.expansionSecondaries, std::size(units.expansionSecondaries)) + ",\n";
    text += Numbers(units.expansionTertiaries, std::size(units.expansionTertiaries)) + ",\n";
    return text + Numbers(units.expansionFlags, std::size(units.expansionFlags)) + "}";
}
std::string Initializer(const SimpleBlock& block) {
    std::string text = "{";
    text.append(Numbers(block.primaries, std::size(block.primaries))).append(",\n");
    return text.append(Numbers(block.flags, std::size(block.flags))).append("}");
}
std::string Initializer(const SimpleLevels& levels) {
    std::string text = "{";
    text +=
        std::to_string(levels.commonSecondary) + ", " + std::to_string(levels.backwards) + ",\n";
    text += Numbers(levels.levelsAt, std::size(levels.levelsAt)) + ",\n";
    text += Numbers(levels.higherAt, std::size(levels.higherAt)) + ",\n";
    text += Numbers(levels.levels, levels.levelsAt[kSimpleKeyUnits + 1]) + ",\n";
    text += Numbers(levels.higher, levels.higherAt[kSimpleKeyUnits + 1]) + ",\n";
    text += Numbers(levels.leadClasses, std::size(levels.leadClasses)) + ",\n";
    text += Numbers(levels.trailClasses, std::size(levels.trailClasses)) + ",\n";
    text += Numbers(levels.tertiaryHigherAt, std::size(levels.tertiaryHigherAt)) + ",\n";
    return text + Numbers(levels.tertiaryHigher, levels.tertiaryHigherAt[kSimpleKeyUnits + 1]) +
           "}";
}

// Where `table` is among `tables`, which it joins if it is new.
template <typename Table>
int IndexIn(std::vector<std::unique_ptr<Table>>& tables, std::unique_ptr<Table>& table) {
    const auto same = std::find_if(tables.begin(), tables.end(), [&](const auto& known) {
        return std::memcmp(known.get(), table.get(), sizeof(Table)) == 0;
    });
    const int index = int(same - tables.begin());
    if (same == tables.end())
        tables.push_back(std::move(table));
    return index;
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
    // program starts: into the binaries, into one pool of the contractions, and into
    // the tables of simple units and levels.
    std::ofstream source(directory + "/CompiledOrders.cpp");
    source
        << "// Made by quorle_compile_collation; the binaries are in CompiledOrders.bin beside "
           "it.\n#include \"IcuText/IcuText.h\"\n\n"
           "asm(\".section .rodata\\n.balign 16\\n.globl quorle_compiled_orders\\n"
           ".hidden quorle_compiled_orders\\nquorle_compiled_orders:\\n"
           ".incbin \\\"CompiledOrders.bin\\\"\\n.previous\");\n"
           "extern \"C\" const std::uint8_t quorle_compiled_orders[];\n\n"
           "namespace platform::icu_text {\nnamespace {\n\n"
           "struct Compiled {\n    char name[kLocaleNameSize];\n"
           "    std::uint32_t offset, size;\n"
           "    std::uint32_t contractionsAt, contractionsSize; // in kContractions\n"
           "    ContractionLetters letters;\n"
           "    std::int32_t simpleUnits, simpleLevels; // in kSimpleUnits and kSimpleLevels, or "
           "-1\n};\n"
           "constexpr Compiled kCompiled[] = {\n";
    std::string contractions;
    std::size_t contractionsAt = 0;
    // The tables of simple units and levels, each distinct one once.
    std::vector<std::unique_ptr<SimpleUnits>> unitTables;
    std::vector<std::unique_ptr<SimpleLevels>> levelTables;
    std::vector<std::unique_ptr<SimpleBlock>> blockTables;
    for (const LocaleOrder* order : orders) {
        Compiled compiled = Compile(order);
        std::string tables = "-1, -1";
        // The order's blocks as the shared ones count them, before its units are
        // compared with the others'.
        for (std::uint16_t& block : compiled.simpleUnits->blocks)
            if (block != 0) {
                auto found = std::make_unique<SimpleBlock>(compiled.simpleBlocks[block - 1u]);
                block = std::uint16_t(IndexIn(blockTables, found) + 1);
            }
        if (compiled.hasSimpleUnits)
            tables = std::to_string(IndexIn(unitTables, compiled.simpleUnits)) + ", " +
                     std::to_string(IndexIn(levelTables, compiled.simpleLevels));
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
               << ", " << tables << "},\n";
        if (!compiled.casedContractions.empty())
            contractions +=
                "    // " + name + "\n    " + Literal(compiled.casedContractions) + "\n";
        contractionsAt += compiled.casedContractions.size();
    }
    source << "};\n\n// The cased contractions of every order, one after another.\n"
              "constexpr char16_t kContractions[] =\n"
           << contractions << "    u\"\";\n\nconstexpr SimpleUnits kSimpleUnits[] = {\n";
    for (const auto& table : unitTables)
        source << Initializer(*table) << ",\n";
    source << "};\nconstexpr SimpleLevels kSimpleLevels[] = {\n";
    for (const auto& table : levelTables)
        source << Initializer(*table) << ",\n";
    source << "};\n// The blocks of units past the first ones, which the orders share.\n"
              "constexpr SimpleBlock kSimpleBlocks[] = {\n";
    for (const auto& table : blockTables)
        source << Initializer(*table) << ",\n";
    if (blockTables.empty())
        source << "{},\n";
    source << "};\n\n} // namespace\n\n"
           << "CompiledOrder CompiledOrderNamed(std::string_view name) {\n"
              "    for (const Compiled& compiled : kCompiled)\n"
              "        if (compiled.name == name)\n"
              "            return {quorle_compiled_orders + compiled.offset, compiled.size,\n"
              "                    {kContractions + compiled.contractionsAt, "
              "compiled.contractionsSize},\n"
              "                    compiled.letters,\n"
              "                    compiled.simpleUnits < 0 ? SimpleTables{} : "
              "SimpleTables{&kSimpleUnits[compiled.simpleUnits], "
              "&kSimpleLevels[compiled.simpleLevels], kSimpleBlocks}};\n"
              "    return {nullptr, 0, {}, {}, {}};\n}\n\n} // namespace platform::icu_text\n";
    std::ofstream out(directory + "/CompiledOrders.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(all.data()), std::streamsize(all.size()));
    out.close();
    source.close();
    if (!out || !source)
        Fail("cannot write " + directory, U_FILE_ACCESS_ERROR);
    return 0;
}
