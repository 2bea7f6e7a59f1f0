// The switch scanner over any parameter list: no crash, and under UTF-8, where
// every ASCII byte is a character of its own, the answers of a plain byte test.
#include "FuzzCheck.h"
#include "switches/Switches.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using switches::HelpRequest;

// Asks the platform's own character step which code set the run has. The answer decides whether
// the byte-by-byte references below may be held against the program.
bool Utf8() {
    // A Shift-JIS lead byte followed by a trail byte is one character there, two here.
    return platform::CharacterLength("\x82\xA0", 0) == 1;
}

bool IsSign(char c) {
    return c == '/' || c == '-' || c == '+';
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = AsciiLower(c);
    return lower;
}

// Entry 0 is the program's name, so the search starts at 1 and 0 is left to mean none. In
// {"quorle", "x", "-I", "/i"} the letter i gives 2, the first match.
int ReferenceFindSwitch(const platform::ParameterList& parameters, char letter) {
    for (std::size_t i = 1; i < parameters.size(); ++i) {
        const std::string& p = parameters[i];
        if (p.size() >= 2 && IsSign(p[0]) && AsciiLower(p[1]) == AsciiLower(letter))
            return int(i);
    }
    return 0;
}

HelpRequest ReferenceHelp(const platform::ParameterList& parameters) {
    if (parameters.size() <= 1)
        return HelpRequest::NoParameters;
    for (std::size_t i = 1; i < parameters.size(); ++i) {
        const std::string& p = parameters[i];
        const std::string lower = AsciiLower(p);
        const bool signed_ = !p.empty() && IsSign(p[0]);
        if (signed_ && p.size() >= 3 && p.compare(1, 2, "??") == 0)
            return HelpRequest::LongHelp;
        if (signed_ && p.size() == 2 && p[1] == '?')
            return HelpRequest::ShortHelp;
        if (signed_ && lower.substr(1) == "help")
            return HelpRequest::HelpWord;
        if (p.compare(0, 2, "??") == 0)
            return HelpRequest::BareLongHelp;
        if (p == "?")
            return HelpRequest::BareShortHelp;
        if (lower == "help")
            return HelpRequest::BareHelpWord;
    }
    return HelpRequest::NoHelp;
}

bool ReferencePlain(std::string_view name) {
    // The set ends at the literal's terminator, so a NUL byte in a name counts as plain.
    return !name.empty() && name.find_first_of("\\/:,;*?\"<>|") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const char anyLetter = char(provider.ConsumeIntegral<std::uint8_t>());
    platform::ParameterList parameters{"quorle"};
    while (provider.remaining_bytes() > 0 && parameters.size() < 12)
        parameters.push_back(provider.ConsumeRandomLengthString(40));
    const bool utf8 = Utf8();

    for (char letter : {'I', 'O', 'R', 'D', 'i', '?', anyLetter}) {
        const int found = switches::FindSwitch(parameters, letter);
        // Must come before the lookup below, which uses the number as an index.
        FUZZ_CHECK(found >= 0 && std::size_t(found) < parameters.size());
        if (found > 0) {
            const std::string& p = parameters[std::size_t(found)];
            // The sign is the parameter's own, so only the letter is really compared. The view is
            // given its length because the letter may be NUL.
            const char form[2] = {p.empty() ? '\0' : p[0], letter};
            FUZZ_CHECK(p.size() >= 2 && IsSign(p[0]) &&
                       platform::SameTextIgnoreCase(p.substr(0, 2), std::string_view(form, 2)));
            FUZZ_CHECK(switches::SwitchValue(parameters, found) == p.substr(2));
        }
        // The reference folds only A to Z and compares single bytes, so it has no say on a letter
        // from 0x80 up.
        const bool ascii = static_cast<unsigned char>(letter) < 0x80;
        if (utf8 && ascii)
            FUZZ_CHECK(found == ReferenceFindSwitch(parameters, letter));
    }
    FUZZ_CHECK(switches::SwitchValue(parameters, 0).empty());

    const HelpRequest help = switches::ClassifyHelpRequest(parameters);
    switch (help) {
    case HelpRequest::NoHelp:
    case HelpRequest::HelpWord:
    case HelpRequest::ShortHelp:
    case HelpRequest::LongHelp:
    case HelpRequest::BareHelpWord:
    case HelpRequest::BareShortHelp:
    case HelpRequest::BareLongHelp:
    case HelpRequest::NoParameters:
        break;
    default:
        // A negated string literal is false, so reaching this always fails and prints the text.
        FUZZ_CHECK(!"a value outside the enumeration");
    }
    if (utf8)
        FUZZ_CHECK(help == ReferenceHelp(parameters));

    for (const std::string& p : parameters) {
        const std::string_view name = platform::FileNamePart(p);
        // The part must be a tail of the parameter's own bytes. With no separator, npos + 1 wraps
        // to 0 and the whole is expected; "C:\a\b.txt" has its last at 4, leaving 5 bytes.
        FUZZ_CHECK(name.data() >= p.data() && name.data() + name.size() == p.data() + p.size());
        if (utf8)
            FUZZ_CHECK(name.size() == p.size() - (p.find_last_of("/\\:") + 1));
        const bool plain = switches::IsPlainFileName(p);
        // In any code set a forbidden first byte is a character of its own.
        if (!p.empty() && !ReferencePlain(p.substr(0, 1)))
            FUZZ_CHECK(!plain);
        // Elsewhere a forbidden byte can be the second half of a character, as 5C is in Shift-JIS
        // 83 5C, so the reference's refusal proves nothing there and only its acceptance is
        // checked.
        if (utf8)
            FUZZ_CHECK(plain == ReferencePlain(p));
        else if (ReferencePlain(p))
            FUZZ_CHECK(plain); // no forbidden byte at all, wherever the characters fall
    }
    return 0;
}
