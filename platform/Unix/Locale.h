// The user's locale turned into what ICU needs: the code set of the texts (the
// counterpart of the ANSI code page), as the C library has it for the locale, and
// the collation locale, from the locale's name.
// `icu_text` holds the Unix port's code-set and collation helpers over ICU.
#pragma once

#include <cstddef>
#include <cstdint>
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

    // Whether Decode needs a converter for this code set.
    bool DecodesByConverter() const { return !utf8 && !shiftJis; }
};

// The code set the program reads text in for a code set the C library names
// (nl_langinfo's CODESET). One that ICU does not know, or in which the bytes below
// 0x80 are not ASCII, cannot be an ANSI code page, and is the C locale's: UTF-8.
CodeSet CodeSetNamed(std::string_view name);

// Decided once, for the locale in force as the C library has it (LC_ALL, LC_CTYPE,
// LANG); a locale it does not have is C.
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

// Shift-JIS as code page 932 has it. Bytes 0x81-0x9F and 0xE0-0xFC lead a pair and
// take the byte after it, unless it is the last or the next is a NUL; a pair the
// code page has no character for, or whose second byte is no trail byte, is U+30FB,
// the code page's default character, and so is a lead byte standing alone. The
// single bytes outside ASCII and half-width kana have characters of their own
// (0x80, and 0xA0 and 0xFD-0xFF in the private use area). ICU's converter for the
// code page differs on all these, and exchanges 0x1A, 0x1C and 0x7F besides.
struct ShiftJis {
    static constexpr std::size_t kLeads = 60;
    static constexpr UChar kDefault = 0x30FB;

    static int LeadSlot(std::uint8_t byte) {
        if (byte >= 0x81 && byte <= 0x9F)
            return byte - 0x81;
        if (byte >= 0xE0 && byte <= 0xFC)
            return byte - 0xE0 + 31;
        return -1;
    }
    // Each lead slot's 256 pairs, built from ICU's converter the first time.
    static const UChar* Pairs();

    // The character at bytes[i]; `i` moves past it. The pairs are looked up at the
    // first pair met, so ASCII text never builds them.
    UChar Next(const std::uint8_t* bytes, std::size_t& i, std::size_t length) {
        const std::uint8_t byte = bytes[i++];
        if (byte < 0x80)
            return byte;
        const int slot = LeadSlot(byte);
        if (slot < 0) {
            if (byte >= 0xA1 && byte <= 0xDF)
                return UChar(0xFF61 + (byte - 0xA1));
            if (byte == 0x80)
                return 0x80;
            return byte == 0xA0 ? 0xF8F0 : UChar(0xF8F1 + (byte - 0xFD));
        }
        if (i == length || bytes[i] == 0)
            return kDefault;
        if (pairs == nullptr)
            pairs = Pairs();
        return pairs[std::size_t(slot) * 256 + bytes[i++]];
    }

  private:
    const UChar* pairs = nullptr;
};

// The bytes of the character at `offset` in Shift-JIS text.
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
