// The data that makes ICU order lines as the system the program was made for
// orders them (CompareStringA with NORM_IGNORECASE): tailoring rules per locale,
// derived from that order, and the tables the key maker weighs by itself. The
// tables are generated (CollationRules.h); the rules are also compiled into ICU's
// binary form when the program is built, so that opening them costs nothing.
#pragma once

#include "Unix/CollationRules.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include <unicode/ucol.h>
#include <unicode/utypes.h>

namespace platform::icu_text {

// The order for an ICU-style locale name (ja_JP, fr, root), or the default table's
// (nullptr) where no locale of that language differs from it.
const LocaleOrder* FindLocaleOrder(std::string_view locale);

// Under ja-JP the system gives the kanji of the NEC and IBM extensions of code
// page 932 weights of their own after the second JIS level, in the order of their
// IBM codes (0xFA5C-0xFC4B); ICU, which orders them by code point, gets a rule
// chain for them. Some of them are compatibility ideographs that ICU takes as
// their canonical equivalents (U+FA19 as U+795E, a kanji of the first level), which
// no rule can part: the key maker passes each such ideograph to ICU as a
// private-use character of plane 16 instead, which the chain places.
bool PlacesExtensionKanji(const LocaleOrder* order);
// The character ICU is given for the ideograph `c` under such an order: its stand-in
// where it is a compatibility ideograph with a canonical equivalent, else itself.
char32_t CompatibilityIdeographForIcu(char32_t c); // c from U+F900 to U+FAFF
inline char32_t IdeographForIcu(char32_t c) {
    return c >= 0xF900 && c < 0xFB00 ? CompatibilityIdeographForIcu(c) : c;
}

// The full rules of an order, as ICU takes them: the default table, then ICU's own
// tailoring for the locale, then the locale's rules, then the system's script
// order in place of ICU's. `order` may be nullptr (the default table).
std::u16string ComposeRules(const LocaleOrder* order, UErrorCode& status);

// The rules compiled when the program was built, in ICU's binary form, for an order
// by its name ("" for the default table); empty where the build made none.
struct CompiledOrder {
    const std::uint8_t* data;
    std::size_t size;
};
CompiledOrder CompiledOrderNamed(std::string_view name);
inline CompiledOrder CompiledOrderOf(const LocaleOrder* order) {
    return CompiledOrderNamed(order == nullptr ? "" : order->name);
}

// The collator of an order (nullptr: the default table), at tertiary strength, opened
// on `root` (ICU's root collator, which must outlive it): from the compiled binary,
// or from the rules where there is none or the run's ICU refuses it, as one made for
// another ICU. Tests ask for the rules alone, to check the binaries against them.
enum class UseCompiled { Yes, No };
UCollator* OpenCollator(const LocaleOrder* order, const UCollator* root, UErrorCode& status,
                        UseCompiled use = UseCompiled::Yes);

// ICU takes a text and makes its key in one call only while both fit an int32_t.
// The key maker makes ICU's key in one call for a line weighed as at most this many
// UTF-16 units: no unit weighs much more than the 43 bytes of U+FDFA, which stands
// for 18 letters, so that key is far below INT32_MAX bytes.
constexpr std::size_t kWholeKeyUnits = std::size_t(1) << 22;
// A longer line's key is made in parts of at most this many bytes. A call that gets
// past the first level adds a whole level to what it counts in an int32_t: ICU
// builds each later level in a buffer it doubles in an int32_t, which stops doubling
// short of 1.6 GB, and a level grown past that by small steps is beyond its reach.
// Each call walks the line again, so the parts are as large as that leaves room for.
constexpr std::size_t kKeyPartBytes = std::size_t(1) << 29;
static_assert(kWholeKeyUnits * 4 + 16 <= std::size_t(INT32_MAX), "the first guess at a key");

} // namespace platform::icu_text

namespace platform {
class SortKeyMaker;
// For tests: the maker weighs UTF-8 in windows of at most `utf8WindowBytes` (as it
// does past INT32_MAX), and makes ICU's key in parts of at most `keyPartBytes` for
// every line weighed as more than `wholeKeyUnits` units (none above its default).
void SetKeyLimits(SortKeyMaker& maker, std::size_t utf8WindowBytes, std::size_t wholeKeyUnits,
                  std::size_t keyPartBytes);
} // namespace platform
