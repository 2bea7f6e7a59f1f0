// Run when the program is built: compiles the collation rules of the default table
// and of every locale into ICU's binary form, so that a run opens its collation at
// once instead of building it from rules (which takes up to a quarter of a second).
//
//   quorle_compile_collation DIRECTORY
//
// writes DIRECTORY/order-N.bin, one for each distinct collation, and
// DIRECTORY/CompiledOrders.cpp, which puts them into the program. A binary is only
// good for the ICU it was made with; the program falls back to the rules when its
// ICU refuses one.
#include "Unix/CollationData.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unicode/ucol.h>

namespace {

using platform::icu_text::ComposeRules;
using platform::icu_text::kLocaleOrders;
using platform::icu_text::LocaleOrder;

[[noreturn]] void Fail(const std::string& what, UErrorCode status) {
    std::fprintf(stderr, "quorle_compile_collation: %s: %s\n", what.c_str(), u_errorName(status));
    std::exit(1);
}

std::vector<std::uint8_t> Compile(const LocaleOrder* order) {
    const std::string name = order == nullptr ? "the default table" : order->name;
    UErrorCode status = U_ZERO_ERROR;
    std::u16string rules = ComposeRules(order, status);
    if (U_FAILURE(status))
        Fail(name, status);
    UParseError where;
    UCollator* collator =
        ucol_openRules(reinterpret_cast<const UChar*>(rules.data()), int32_t(rules.size()),
                       UCOL_DEFAULT, UCOL_TERTIARY, &where, &status);
    if (U_FAILURE(status))
        Fail(name + ", rule line " + std::to_string(where.line) + " offset " +
                 std::to_string(where.offset),
             status);
    int32_t size = ucol_cloneBinary(collator, nullptr, 0, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR)
        status = U_ZERO_ERROR;
    std::vector<std::uint8_t> binary(std::size_t(size > 0 ? size : 0));
    ucol_cloneBinary(collator, binary.data(), size, &status);
    ucol_close(collator);
    if (U_FAILURE(status))
        Fail(name, status);
    return binary;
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

    // Locales that come to the same collation share one binary.
    std::vector<std::vector<std::uint8_t>> files;
    std::vector<std::size_t> fileOf;
    for (const LocaleOrder* order : orders) {
        std::vector<std::uint8_t> binary = Compile(order);
        auto same = std::find(files.begin(), files.end(), binary);
        if (same == files.end()) {
            const std::size_t index = files.size();
            std::ofstream out(directory + "/order-" + std::to_string(index) + ".bin",
                              std::ios::binary);
            out.write(reinterpret_cast<const char*>(binary.data()), std::streamsize(binary.size()));
            if (!out)
                Fail("cannot write " + directory, U_FILE_ACCESS_ERROR);
            files.push_back(std::move(binary));
            same = files.end() - 1;
        }
        fileOf.push_back(std::size_t(same - files.begin()));
    }
    std::vector<std::size_t> sizes;
    for (const std::vector<std::uint8_t>& binary : files)
        sizes.push_back(binary.size());

    std::ofstream source(directory + "/CompiledOrders.cpp");
    source << "// Made by quorle_compile_collation; the binaries beside this file.\n"
              "#include \"Unix/CollationData.h\"\n\n";
    for (std::size_t i = 0; i < sizes.size(); ++i)
        source << "asm(\".section .rodata\\n.balign 16\\n.globl quorle_order_" << i
               << "\\n.hidden quorle_order_" << i << "\\nquorle_order_" << i << ":\\n.incbin \\\""
               << directory << "/order-" << i << ".bin\\\"\\n.previous\");\n"
               << "extern \"C\" const std::uint8_t quorle_order_" << i << "[];\n";
    source
        << "\nnamespace platform::icu_text {\n\nCompiledOrder CompiledOrderOf(const LocaleOrder* "
           "order) {\n    static const CompiledOrder compiled[] = {\n";
    for (std::size_t file : fileOf)
        source << "        {quorle_order_" << file << ", " << sizes[file] << "},\n";
    source << "    };\n    return compiled[order == nullptr ? 0 : 1 + (order - kLocaleOrders)];\n"
              "}\n\n} // namespace platform::icu_text\n";
    if (!source)
        Fail("cannot write " + directory, U_FILE_ACCESS_ERROR);
    return 0;
}
