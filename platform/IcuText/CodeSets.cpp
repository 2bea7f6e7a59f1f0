// Code sets and their decoding: the code set of the locale in force, ICU's
// converters with the system's replacement characters, Shift-JIS read by tables of
// our own.
#include "IcuText/IcuText.h"

#include "Internal.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <langinfo.h>
#include <locale.h>
#include <mutex>

#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace platform::icu_text {
namespace {

// ICU's converter for code page 932, whose well-formed pairs are the system's.
constexpr const char* kShiftJisConverter = "windows-31j";
// The C library's CP949 is code page 949, the unified Hangul code; ICU gives that
// name to IBM's table of another code, which orders the syllables otherwise.
constexpr const char* kUnifiedHangulConverter = "windows-949";

std::string Squeezed(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '-' || c == '_')
            continue;
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return out;
}

// Whether every byte below 0x80, read alone by the decoder the program will use,
// is the ASCII character of that value. Every Windows ANSI code page is so, and the
// switches, file names and path separators are read as ASCII. All 128 bytes are
// asked, the controls too: in a stateful code set (ISO-2022, SCSU, UTF-7) the
// printable bytes read alone are ASCII, but an escape or shift control changes
// what the printable bytes after it mean; and the code sets whose controls ICU
// reads in another order (the IBM tables of the OEM code pages) are no ANSI code
// page either.
bool HoldsAscii(const CodeSet& codeSet) {
    Converter converter;
    if (codeSet.DecodesByConverter())
        converter = OpenConverter(codeSet);
    std::vector<UChar> decoded;
    for (int byte = 0; byte < 0x80; ++byte) {
        const char single = char(byte);
        decoded.clear();
        Decode(codeSet, converter.get(), std::string_view(&single, 1), decoded);
        if (decoded.size() != 1 || decoded[0] != byte)
            return false;
    }
    return true;
}

CodeSet DecideCodeSet() {
    // The locale in force as the C library has it; one it does not have is C.
    locale_t installed = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (installed == locale_t(0))
        return CodeSetNamed("");
    CodeSet codeSet = CodeSetNamed(nl_langinfo_l(CODESET, installed));
    freelocale(installed);
    return codeSet;
}

void U_CALLCONV WriteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*,
                                          int32_t, UConverterCallbackReason reason,
                                          UErrorCode* status) {
    if (reason > UCNV_IRREGULAR)
        return;
    static const UChar replacement = 0xFFFD;
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

bool IsShiftJisTrail(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

void U_CALLCONV WriteShiftJisDefault(const void*, UConverterToUnicodeArgs* args, const char*,
                                     int32_t, UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    const UChar unit = ShiftJis::kDefault;
    ucnv_cbToUWriteUChars(args, &unit, 1, 0, status);
}

// What reads the pairs: whether each slot's are read, and one converter, opened for
// the first slot read, that serves every slot, one at a time.
struct PairReading {
    std::once_flag read[ShiftJis::kLeads];
    std::mutex converting;
    Converter converter;
};

// The characters of the well-formed pairs are ICU's, which are the code page's.
void ReadPairsWithLead(int slot, PairReading& reading) {
    const std::uint8_t lead = ShiftJis::LeadOfSlot(slot);
    char pairs[256 * 2];
    std::size_t size = 0;
    for (int trail = 0; trail < 256; ++trail) {
        if (!IsShiftJisTrail(std::uint8_t(trail)))
            continue;
        pairs[size++] = char(lead);
        pairs[size++] = char(trail);
    }
    const std::lock_guard<std::mutex> lock(reading.converting);
    UErrorCode status = U_ZERO_ERROR;
    if (reading.converter == nullptr) {
        reading.converter.reset(ucnv_open(kShiftJisConverter, &status));
        CheckIcu(status);
        ucnv_setToUCallBack(reading.converter.get(), WriteShiftJisDefault, nullptr, nullptr,
                            nullptr, &status);
        CheckIcu(status);
    }
    UChar decoded[256 * 2];
    int32_t offsets[256 * 2];
    UChar* target = decoded;
    const char* source = pairs;
    ucnv_toUnicode(reading.converter.get(), &target, decoded + size, &source, pairs + size, offsets,
                   true, &status);
    CheckIcu(status);
    // A pair that came out as anything but one unit keeps the default character.
    UChar units[256];
    std::fill(units, units + 256, ShiftJis::kDefault);
    int unitsOfPair[256] = {};
    for (UChar* at = decoded; at < target; ++at)
        ++unitsOfPair[offsets[at - decoded] / 2];
    for (UChar* at = decoded; at < target; ++at) {
        const int pair = offsets[at - decoded] / 2;
        if (unitsOfPair[pair] == 1)
            units[std::uint8_t(pairs[2 * pair + 1])] = *at;
    }
    for (int trail = 0; trail < 256; ++trail)
        ShiftJis::pairs[slot * 256 + trail].store(units[trail], std::memory_order_relaxed);
}

} // namespace

std::atomic<UChar> ShiftJis::pairs[ShiftJis::kLeads * 256];

UChar ShiftJis::ReadPair(int slot, std::uint8_t trail) {
    static PairReading reading;
    std::call_once(reading.read[slot], ReadPairsWithLead, slot, std::ref(reading));
    return pairs[slot * 256 + trail].load(std::memory_order_relaxed);
}

namespace {

// Writes the text's units to `out`, which has room for one a byte; returns how many.
std::size_t DecodeShiftJis(std::string_view text, UChar* out) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    ShiftJis reader;
    UChar* at = out;
    for (std::size_t i = 0; i < text.size();)
        *at++ = reader.Next(bytes, i, text.size());
    return std::size_t(at - out);
}

void AppendCodePoint(UChar32 c, std::vector<UChar>& out) {
    if (c <= 0xFFFF) {
        out.push_back(UChar(c));
    } else {
        out.push_back(U16_LEAD(c));
        out.push_back(U16_TRAIL(c));
    }
}

// An ill-formed sequence is U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<UChar>& out) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = int32_t(text.size()), i = 0;
    while (i < length) {
        if (bytes[i] < 0x80) { // the common case, kept cheap
            out.push_back(bytes[i++]);
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        AppendCodePoint(c < 0 ? 0xFFFD : c, out);
    }
}

// ICU's converter takes at most INT32_MAX bytes a call, and makes at most this many
// units a call.
constexpr std::size_t kMostUnitsOfACall = 0x3FFFFFFF;

// The text given to the converter window by window: it keeps the bytes of a
// character that a window's end cuts, and reads them with the next window, so the
// windows decode as the whole text does. A call short of room leaves the rest of its
// window, and what it decoded but could not write, to the next call.
void DecodeByConverter(UConverter* converter, std::string_view text, std::size_t windowBytes,
                       std::vector<UChar>& out) {
    ucnv_resetToUnicode(converter);
    const char* source = text.data();
    const char* const end = source + text.size();
    std::size_t written = out.size();
    for (bool flushed = false; !flushed;) {
        const char* const windowEnd = source + std::min(std::size_t(end - source), windowBytes);
        // No single-byte or double-byte code set yields more UTF-16 units than bytes.
        const std::size_t room = std::min(std::size_t(windowEnd - source) + 1, kMostUnitsOfACall);
        out.resize(written + room);
        UChar* target = out.data() + written;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, target + room, &source, windowEnd, nullptr,
                       windowEnd == end, &status);
        written = std::size_t(target - out.data());
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        CheckIcu(status);
        flushed = windowEnd == end;
    }
    out.resize(written);
}

} // namespace

CodeSet CodeSetNamed(std::string_view name) {
    const CodeSet portable{"UTF-8", true};
    const std::string squeezed = Squeezed(name);
    if (squeezed == "utf8" || squeezed.empty() || squeezed == "ansix3.41968")
        return portable;
    CodeSet codeSet{std::string(name), false};
    // Every spelling of Shift-JIS means code page 932, the system's own. The C
    // library's charmap has a yen sign at 5C, code page 932 a backslash.
    for (const char* alias : {"sjis", "shiftjis", "cp932", "windows31j", "mskanji", "windows932"})
        if (squeezed == alias)
            codeSet = CodeSet{kShiftJisConverter, false, true};
    if (squeezed == "cp949" || squeezed == "uhc")
        codeSet.converterName = kUnifiedHangulConverter;
    if (codeSet.DecodesByConverter()) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* probe = ucnv_open(codeSet.converterName.c_str(), &status);
        if (U_FAILURE(status))
            return portable;
        ucnv_close(probe);
    }
    return HoldsAscii(codeSet) ? codeSet : portable;
}

const CodeSet& ActiveCodeSet() {
    static const CodeSet codeSet = DecideCodeSet();
    return codeSet;
}

Converter OpenConverter(const CodeSet& codeSet) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(codeSet.converterName.c_str(), &status));
    CheckIcu(status);
    ucnv_setToUCallBack(converter.get(), WriteReplacementCharacter, nullptr, nullptr, nullptr,
                        &status);
    CheckIcu(status);
    return converter;
}

bool ConvertShiftJis(std::string_view text, const CodeSet& to, char* into, std::size_t capacity,
                     std::size_t& size) {
    size = 0;
    if (text.empty())
        return true;
    UErrorCode status = U_ZERO_ERROR;
    const Converter from(ucnv_open(kShiftJisConverter, &status));
    const Converter target(ucnv_open(to.converterName.c_str(), &status));
    // ICU's own substitute is the control SUB in a single-byte code set, which a
    // terminal does not show, and a character of the set's own in others.
    ucnv_setSubstChars(target.get(), "?", 1, &status);
    if (U_FAILURE(status))
        return false;
    char* end = into;
    const char* source = text.data();
    ucnv_convertEx(target.get(), from.get(), &end, into + capacity, &source,
                   text.data() + text.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                   &status);
    size = std::size_t(end - into);
    return U_SUCCESS(status);
}

std::size_t ShiftJisCharacterLength(std::string_view text, std::size_t offset) {
    if (offset >= text.size())
        return 0;
    return internal::DoubleByteLength(text, offset,
                                      ShiftJis::LeadSlot(std::uint8_t(text[offset])) >= 0);
}

void Decode(const CodeSet& codeSet, UConverter* converter, std::string_view text,
            std::vector<UChar>& out, std::size_t windowBytes) {
    if (codeSet.utf8) {
        DecodeUtf8(text, out);
    } else if (codeSet.shiftJis) {
        const std::size_t start = out.size();
        out.resize(start + text.size()); // a byte or two, one unit
        out.resize(start + DecodeShiftJis(text, out.data() + start));
    } else {
        DecodeByConverter(converter, text, windowBytes, out);
    }
}

void CheckIcu(UErrorCode status) {
    if (status == U_MEMORY_ALLOCATION_ERROR)
        RaiseOutOfMemory();
    if (U_FAILURE(status))
        RaiseInOutError(int(status));
}

} // namespace platform::icu_text
