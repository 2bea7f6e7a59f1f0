// The collation probe: answers the derivation's questions about the key maker and
// the rules from the C++ itself, so that the derivation re-implements none of it.
//
//   LC_ALL=C.UTF-8 quorle_collation_probe
//
// reads one question a line on standard input and answers each with one line,
// flushed at once, so that a caller keeps one probe open and asks thousands of
// times. Fields are parted by tabs; in text, a backslash, a tab, a line feed and a
// carriage return are written \\, \t, \n and \r. Characters are given and answered
// as hexadecimal code points. An answer is "ok", a tab and the answer, or "error", a
// tab and why.
//
//   icu LOCALE TEXT     the text (UTF-8) the key maker hands ICU for TEXT, but for the
//                       symbols of kOwnAccents, as themselves: the rules place those
//   rules LOCALE        the composed rules of the locale's order ("" for the default table)
//   compose NAME ICU BACKWARDS DEFAULT LOCALE-RULES SCRIPT-ORDER
//                       rules composed from these (ICU "" for the default table,
//                       BACKWARDS 0 or 1)
//   tailoring ICU       ICU's own tailoring of the locale, as the composition takes it
//   class CHAR          the classes of the character, by name, parted by spaces
//   places CHAR         its place count where the tables list none
//   fold CHAR           its simple case folding
//   last-mark-sum       the greatest sum of accents the key maker hands ICU a stand-in for
//   heaviest-on-letter  the heaviest accent the rules place on a letter: past it the
//                       stand-ins follow ICU's own weights in no order
//   locales             the names of the locales the rules table holds
//   locale NAME         that locale's entry: its ICU locale, BACKWARDS, its word-sort
//                       changes (CHAR:WEIGHT, space-parted), its length marks (CHARs)
//                       and its rules
#include "IcuText/CharacterClasses.h"
#include "IcuText/IcuText.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unicode/ustring.h>

namespace {

using namespace platform::icu_text;

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
            fields.emplace_back();
        } else if (line[i] == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            fields.back() += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            fields.back() += line[i];
        }
    }
    return fields;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\\'   ? "\\\\"
               : c == '\t' ? "\\t"
               : c == '\n' ? "\\n"
               : c == '\r' ? "\\r"
                           : std::string(1, c);
    return out;
}

std::string Utf8(const std::u16string& text) {
    std::string out(text.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), int32_t(out.size()), &length,
                reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
    out.resize(U_SUCCESS(status) ? std::size_t(length) : 0);
    return out;
}

std::string Hex(std::uint32_t value) {
    char out[16];
    std::snprintf(out, sizeof out, "%X", value);
    return out;
}

std::string Classes(char32_t c) {
    std::string out;
    auto add = [&](bool in, const char* name) {
        if (in)
            out += out.empty() ? name : std::string(" ") + name;
    };
    add(IsIdeograph(c), "ideograph");
    add(IsPlainIdeograph(c), "plain-ideograph");
    add(IsHangulSyllable(c), "hangul-syllable");
    add(IsKanaBlock(c), "kana-block");
    add(IsKanaVariant(c), "kana-variant");
    add(IsVoicedMark(c), "voiced-mark");
    add(IsDecomposedForIcu(c), "decomposed-for-icu");
    add(IsIgnored(c), "ignored");
    return out;
}

// Rules as the answer, or ICU's name for what went wrong in making them.
std::string TextOrError(const std::u16string& rules, UErrorCode status) {
    return U_SUCCESS(status) ? Escaped(Utf8(rules)) : std::string("error\t") + u_errorName(status);
}

std::string Answer(const std::vector<std::string>& q,
                   std::map<std::string, std::unique_ptr<KeyMaker>>& makers) {
    const std::string& what = q[0];
    UErrorCode status = U_ZERO_ERROR;
    if (what == "icu" && q.size() == 3) {
        std::unique_ptr<KeyMaker>& maker = makers[q[1]];
        if (!maker) {
            maker = std::make_unique<KeyMaker>(q[1]);
            WeighOwnAccents(*maker, false);
        }
        return Escaped(Utf8(maker->TextForIcu(q[2])));
    }
    if (what == "rules" && q.size() == 2) {
        std::u16string rules = ComposeRules(FindLocaleOrder(q[1]), status);
        return TextOrError(rules, status);
    }
    if (what == "compose" && q.size() == 7) {
        std::u16string rules = ComposeRules(RuleParts{.name = q[1],
                                                      .icuLocale = q[2],
                                                      .backwards = q[3] == "1",
                                                      .defaultRules = q[4],
                                                      .localeRules = q[5],
                                                      .scriptOrder = q[6]},
                                            status);
        return TextOrError(rules, status);
    }
    if (what == "tailoring" && q.size() == 2) {
        std::u16string rules = IcuTailoring(q[1].c_str(), status);
        return TextOrError(rules, status);
    }
    if ((what == "class" || what == "places" || what == "fold") && q.size() == 2) {
        const char32_t c = char32_t(std::stoul(q[1], nullptr, 16));
        if (what == "class")
            return Classes(c);
        return Hex(what == "places" ? DefaultPlaceCount(c) : std::uint32_t(SimpleFold(c)));
    }
    if (what == "last-mark-sum" && q.size() == 1)
        return Hex(kLastMarkSum);
    if (what == "heaviest-on-letter" && q.size() == 1)
        return Hex(kHeaviestOnLetter);
    if (what == "locales" && q.size() == 1) {
        std::string names;
        for (const LocaleOrder& order : kLocaleOrders)
            names.append(names.empty() ? "" : "\t").append(order.name);
        return names;
    }
    if (what == "locale" && q.size() == 2) {
        const LocaleOrder* order = FindLocaleOrder(q[1]);
        if (order == nullptr || order->name != q[1])
            return "error\tno entry for " + Escaped(q[1]);
        std::string wordSort, lengthMarks;
        for (const WordSortWeight& w : WordSortOf(*order))
            wordSort.append(wordSort.empty() ? "" : " ")
                .append(Hex(w.character))
                .append(":")
                .append(Hex(w.weight));
        for (char32_t c : LengthMarksOf(*order))
            lengthMarks.append(lengthMarks.empty() ? "" : " ").append(Hex(c));
        return Escaped(order->icuLocale) + "\t" + (order->backwards ? "1" : "0") + "\t" + wordSort +
               "\t" + lengthMarks + "\t" + Escaped(std::string(RulesOf(*order)));
    }
    return "error\tunknown question " + Escaped(what);
}

} // namespace

int main() {
    if (!ActiveCodeSet().utf8) {
        std::fputs("quorle_collation_probe: run it in a UTF-8 locale (LC_ALL=C.UTF-8)\n", stderr);
        return 2;
    }
    std::map<std::string, std::unique_ptr<KeyMaker>> makers; // one for each locale asked
    std::ios::sync_with_stdio(false);
    for (std::string line; std::getline(std::cin, line);) {
        std::string answer;
        try {
            answer = Answer(Fields(line), makers);
        } catch (const std::exception& e) {
            answer = std::string("error\t") + e.what();
        }
        std::cout << (answer.starts_with("error\t") ? "" : "ok\t") << answer << '\n' << std::flush;
    }
    return 0;
}
