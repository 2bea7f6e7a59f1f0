// The user's locale as POSIX names it, turned into what ICU needs: the code set of
// the texts (the counterpart of the ANSI code page) and the collation locale.
// `icu_text` holds the Unix port's code-set and collation helpers over ICU.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/utypes.h>

namespace platform::icu_text {

struct CodeSet {
    std::string converterName; // an ICU converter name
    bool utf8 = true;
    // Code page 932, decoded by our own tables as the system decodes it: ICU's
    // converter for it differs on byte sequences outside the code page and on three
    // control characters.
    bool shiftJis = false;
};

// Decided once, from LC_ALL, LC_CTYPE and LANG.
const CodeSet& ActiveCodeSet();

// The ICU locale for ordering lines, from LC_ALL, LC_COLLATE and LANG.
std::string CollationLocale();

// A converter for the code set whose every invalid or unmappable byte sequence
// decodes to U+FFFD. Owned by the caller. Decoding needs none for UTF-8 or
// Shift-JIS; encoding Shift-JIS still does.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;
Converter OpenConverter(const CodeSet& codeSet);

// The bytes of the character at `offset` in Shift-JIS text: a lead byte takes the
// byte after it, unless it is the last or the next is a NUL.
std::size_t ShiftJisCharacterLength(std::string_view text, std::size_t offset);

// Appends the text, decoded to UTF-16, to `out`; with `fold`, each code point
// is replaced by its simple case folding. `converter` may be null for UTF-8 and
// Shift-JIS.
void Decode(const CodeSet& codeSet, UConverter* converter, std::string_view text, bool fold,
            std::vector<UChar>& out);

// ICU reports running out of memory as an error code; everything else is a fault
// of ours or of the ICU data, reported as an I/O error with the ICU code.
void CheckIcu(UErrorCode status);

} // namespace platform::icu_text
