// Text as the Windows build has it, made of ICU: the component the Unix port is
// built over, and the one header it offers.
//
// What it offers, and to whom:
// - code sets and their decoding (the code set of the user's locale in place of
//   the ANSI code page, Shift-JIS as code page 932 has it): the Unix port's text
//   primitives (Unix/Text.inc) and its key maker;
// - the key maker, which orders lines as CompareStringA with NORM_IGNORECASE does:
//   the Unix port's SortKeyMaker (Unix/Collation.inc), a thin layer over it;
// - the orders it weighs by (the generated tables of CollationRules.h, the rules
//   composed from them, the binaries the build compiles from those rules): the
//   build's compile tool and its probe (tools/collation/), and the tests, which
//   check the binaries against the rules and the keys made in parts against the
//   keys made whole.
//
// Its translation units: CodeSets.cpp (code sets, decoding, the locale's code set),
// KeyMaker.cpp, CharacterClasses.cpp (the classes of characters the key maker and
// the rules go by, which CharacterClasses.h declares), Rules.cpp (the rules of an
// order, composed), SimpleKeys.cpp (the keys the key maker writes without ICU's
// call, and the units they may hold, found at build time), Collators.cpp (an
// order's collator, from its binary or its rules), generated/CollationRules.cpp
// (the tables, written by tools/collation/derive_rules.py), the binaries' lookup that
// the compile tool writes into the build, and IcuData.cpp (ICU's data handed to ICU's
// code linked into the program).
#pragma once

#include "IcuText/CollationRules.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/utypes.h>

namespace platform::icu_text {

// ---------------------------------------------------------------- code sets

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
    static std::uint8_t LeadOfSlot(int slot) {
        return std::uint8_t(slot < 31 ? 0x81 + slot : 0xE0 + slot - 31);
    }
    // Each lead slot's 256 pairs as ICU's converter reads them, or 0 where the slot's
    // are not read yet (no pair reads as 0). A slot's pairs are read the first time a
    // text holds a pair of its lead: a short text reads a few leads', not all 11,000.
    static std::atomic<UChar> pairs[kLeads * 256];
    // The pair, once every pair of the slot is read, by this thread if none has.
    static UChar ReadPair(int slot, std::uint8_t trail);

    // The character at bytes[i]; `i` moves past it. ASCII text never reads a pair.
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
        const std::uint8_t trail = bytes[i++];
        const UChar unit = pairs[std::size_t(slot) * 256 + trail].load(std::memory_order_relaxed);
        return unit != 0 ? unit : ReadPair(slot, trail);
    }
};

// Converts code page 932 text into the code set `to`, whatever `to` cannot hold
// becoming "?", the default character of the system's conversion; false when that
// cannot be done or does not fit in `capacity` bytes. Nothing is taken through
// operator new, and ICU's own allocations failing is a conversion that failed.
bool ConvertShiftJis(std::string_view text, const CodeSet& to, char* into, std::size_t capacity,
                     std::size_t& size);

// The bytes of the character at `offset` in Shift-JIS text.
std::size_t ShiftJisCharacterLength(std::string_view text, std::size_t offset);

// ICU counts a text in an int32_t: one longer than this is read in windows of at
// most this many bytes, each with room for the trail bytes of a UTF-8 character cut
// at its end.
constexpr std::size_t kWindowBytes = std::size_t(INT32_MAX) - 3;

// Appends the text, decoded to UTF-16, to `out`. `converter` may be null for UTF-8
// and Shift-JIS. A converter is given the text in windows of at most `windowBytes`,
// from 1 to kWindowBytes (lowered by tests, to reach that with short texts), a
// character cut at a window's end decoded whole.
void Decode(const CodeSet& codeSet, UConverter* converter, std::string_view text,
            std::vector<UChar>& out, std::size_t windowBytes = kWindowBytes);

// ICU reports running out of memory as an error code; everything else is a fault
// of ours or of the ICU data, reported as an I/O error with the ICU code.
void CheckIcu(UErrorCode status);

// ---------------------------------------------------------------- the orders

// The order for an ICU-style locale name (ja_JP, fr, root), or the default table's
// (nullptr) where no locale of that language differs from it.
const LocaleOrder* FindLocaleOrder(std::string_view locale);

// Under ja-JP the system gives the kanji of the NEC and IBM extensions of code
// page 932 weights of their own after the second JIS level, in the order of their
// IBM codes (0xFA5C-0xFC4B); ICU, which orders them by code point, gets a rule
// chain for them.
bool PlacesExtensionKanji(std::string_view orderName);
// Some compatibility ideographs are weighed apart from their canonical equivalents
// (under ja-JP U+FA19 by its IBM code, not as U+795E; under zh-CN U+FA0C after all
// the ideographs it has a reading for, U+5140 among them; under ko-KR the hanja the
// Korean code page repeats, by their other reading), which ICU takes as those
// equivalents and no rule can part: under these orders the key maker passes each such
// ideograph to ICU as a private-use character of plane 16 instead, which the order's
// rules place (ja-JP, and the Chinese and Korean orders, whose ideograph chains the
// derivation writes).
bool PlacesCompatibilityIdeographs(std::string_view orderName);
inline bool PlacesCompatibilityIdeographs(const LocaleOrder* order) {
    return order != nullptr && PlacesCompatibilityIdeographs(order->name);
}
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
// The same from rules of the caller's, as the derivation composes them while it
// derives them: `icuLocale` empty for the default table, which has no tailoring,
// and `name` the order's as the system names it (ja-JP), for its kanji chain.
struct RuleParts {
    std::string_view name = {}, icuLocale = {};
    bool backwards = false;
    std::string_view defaultRules = {}, localeRules = {}, scriptOrder = {};
};
std::u16string ComposeRules(const RuleParts& parts, UErrorCode& status);
// The collator of an order's rules, composed as above and opened at tertiary
// strength; nullptr on a failure, with where in the rules when `where` is given.
UCollator* OpenRules(const LocaleOrder* order, UErrorCode& status, UParseError* where = nullptr);
// ICU's own tailoring for a locale, less the options the system's order does not
// have (its script order, backwards accents, alternate handling).
std::u16string IcuTailoring(const char* icuLocale, UErrorCode& status);

// The contractions of an order's collation that case could part, in lower case and
// in code-unit order, each followed by a line feed: those of at most
// kLongestCasedContraction units that hold a letter with case followed by another and
// weigh otherwise than their first letter and the rest apart. Only under an order with
// some does the key maker part a lower-case letter and a capital after it (Danish
// aA), which costs ICU a unit more for each, and read capitals running into lower-case
// letters as the order does. (Asking ICU for them takes tens of milliseconds, so the
// build asks.)
constexpr std::size_t kLongestCasedContraction = 8;
std::u16string CasedContractions(const UCollator* collator, UErrorCode& status);

// The ASCII letters of such contractions, which the key maker tests for as it weighs:
// those that start one, those that stand after its first place, and for each letter
// those that follow it in one (a bit for each letter from a to z).
struct ContractionLetters {
    std::uint32_t starts = 0, continues = 0;
    std::array<std::uint32_t, 26> follows{};
};
ContractionLetters ContractionLettersOf(std::u16string_view contractions);

// ---------------------------------------------------------------- simple units

// ICU's own call costs some two thousand instructions for a line of a few words, most
// of a short run; most lines of Latin, Greek and Cyrillic text, and of Japanese and
// Chinese text as the key maker hands it to ICU, are made of units that ICU weighs each
// as one collation element of the common secondary and tertiary weights, and of accents
// that only add a secondary weight, whose key is plain to write: the primaries, lead
// bytes compressed as ICU compresses them, the accents' weights between runs of common
// weights, and a tertiary level that depends on the count of units alone. The key maker
// writes those keys itself (AppendSimpleKey), byte for byte what ICU writes, and hands
// ICU every other text. What it goes by is found by asking ICU when the program is
// built (FindSimpleUnits), beside the compiled rules, so that a run spends nothing on
// it; a run whose ICU is not the one the table was found with, or that compiles the
// rules itself, has none.
constexpr std::size_t kSimpleUnitRange = 0x500; // Latin, Greek, Cyrillic
// Past it, the units of Japanese and Chinese text (kana, CJK punctuation, the common
// ideographs, full-width forms, and the symbols from U+2000 to U+26FF that such text
// is full of: † ※ ⇔ ≒ ─ ★) are found too, in blocks of 256 units that orders share
// where they weigh a block alike: most orders weigh the ideographs as the default
// table does.
constexpr std::size_t kSimpleBlockUnits = 256;
constexpr bool IsWideSimpleBlock(std::size_t block) {
    return (block >= 0x20 && block <= 0x26) || block == 0x30 || (block >= 0x4E && block <= 0x9F) ||
           block == 0xFF;
}
constexpr std::size_t kSimpleKeyUnits = 256; // the longest text whose key is written
constexpr std::uint32_t kIgnorableUnit = 1;  // no primary ICU writes is this low
enum : std::uint8_t {
    kCompressiblePrimary = 1, // its lead byte is left out after a primary of the same
    kStartsPair = 2,          // some contraction or prefix mapping starts with it
    kStartsAccentPair = 4,    // and one of them goes on with an accent
    kMarkShift = 3,           // from here up, a unit's place in markWeights and tertiaries,
                              // or in the first range, an expanded unit's in expansions:
                              // one ICU weighs as two elements (ß as s s), of primary 0
};
// Plain data without pointers, so that the tables need no relocation at start-up, and
// without padding, so that the compile tool finds equal tables by their bytes. The
// units of each order:
struct SimpleUnits {
    // Each unit's primary as ICU writes it, lead byte first, with its script reordered:
    // 0 where ICU weighs it otherwise, kIgnorableUnit where it weighs nothing at all.
    std::uint32_t primaries[kSimpleUnitRange];
    // The first two units of the contractions and prefix mappings whose units are all
    // simple, ignorable or accents, as first << 16 | second, sorted: ICU reads nothing
    // but the units one by one where the two of no pair meet.
    static constexpr std::size_t kMostPairs = 64;
    std::uint32_t pairs[kMostPairs];
    std::uint32_t pairCount;
    // Each accent's secondary weight, 0 for a unit that is none: a unit of a non-zero
    // combining class that ICU weighs as one element with no primary, that weight and
    // the common tertiary weight.
    std::uint16_t accents[kSimpleUnitRange];
    std::uint8_t flags[kSimpleUnitRange];
    // The collator's version (ucol_getVersion): that of the rules, ICU and its root.
    std::uint8_t version[4];
    // The version of the ICU they were found with (u_getVersion). A run of that ICU
    // takes them without opening the collator, which a run of simple lines never needs:
    // the binary they go with holds the collator's version, and within one major
    // version ICU's root, which has to match it, does not change.
    std::uint8_t icu[4];
    // Of each block of units past kSimpleUnitRange, 1 and more for the block of
    // SimpleBlocks at that place less one, 0 where none of its units is simple.
    std::uint16_t blocks[0x10000 / kSimpleBlockUnits];
    // What the units past the range weigh besides their primary, by their flags >>
    // kMarkShift: the accent's weight of a composed unit, or a tertiary weight of the
    // unit's own (full-width forms and CJK punctuation, under orders that weigh width),
    // one of the two at each place; the first place is 0 in both, for the units that
    // have neither.
    static constexpr std::size_t kMostMarks = 32;
    std::uint16_t markWeights[kMostMarks];
    std::uint16_t tertiaries[kMostMarks];
    // The two elements of each expanded unit, by its flags >> kMarkShift (the first
    // place unused): at 2 * place and the one after, each element's primary, flags as
    // a simple unit's, and secondary and tertiary weights, 0 for the common ones.
    static constexpr std::size_t kMostExpansions = 32; // as many as the flags hold
    std::uint32_t expansionPrimaries[2 * kMostExpansions];
    std::uint16_t expansionSecondaries[2 * kMostExpansions];
    std::uint16_t expansionTertiaries[2 * kMostExpansions];
    std::uint8_t expansionFlags[2 * kMostExpansions];
};
// The units of a block past kSimpleUnitRange: simple units, none of them an accent
// nor of a combining class but the composed ones, and none part of a pair. A composed
// unit is a simple unit and an accent, which ICU weighs as the two (kana with a voiced
// mark): the letter's primary, and flags with kStartsAccentPair and the accent's place.
// A unit may instead weigh a tertiary weight above the common one, at its place.
struct SimpleBlock {
    std::uint32_t primaries[kSimpleBlockUnits]; // as SimpleUnits has them
    std::uint8_t flags[kSimpleBlockUnits];
};
// And the levels after the primaries, which few orders have otherwise than most:
struct SimpleLevels {
    // The secondary weight of the simple units, which the accents' are compared with,
    // and whether the order counts accents from the end of the line.
    std::uint32_t commonSecondary, backwards;
    // The levels after the primaries of each count of units from 0 to kSimpleKeyUnits,
    // from their 01 to the key's closing 00: levels[levelsAt[count]] up to
    // levels[levelsAt[count + 1]]. They are 01, the secondaries, 01, the tertiaries.
    static constexpr std::size_t kMostLevelBytes = 4096;
    std::uint16_t levelsAt[kSimpleKeyUnits + 2];
    // What ICU writes for each count of common secondary weights before a higher one,
    // as levelsAt and levels have it: before a lower one, or the level's end, it
    // writes their secondaries in `levels`.
    std::uint16_t higherAt[kSimpleKeyUnits + 2];
    std::uint8_t levels[kMostLevelBytes];
    static constexpr std::size_t kMostHigherBytes = 2048;
    std::uint8_t higher[kMostHigherBytes];
    // The canonical combining classes of each unit's first and last character, which
    // ICU would reorder accents by where a lead class is lower than the trail before.
    std::uint8_t leadClasses[kSimpleUnitRange], trailClasses[kSimpleUnitRange];
    // As higherAt and higher, the common tertiary weights before a higher one: before the
    // level's end ICU writes their tertiaries in `levels`.
    std::uint16_t tertiaryHigherAt[kSimpleKeyUnits + 2];
    std::uint8_t tertiaryHigher[kMostHigherBytes];
};
struct SimpleTables {
    const SimpleUnits* units = nullptr; // null for none
    const SimpleLevels* levels = nullptr;
    const SimpleBlock* blocks = nullptr; // what units->blocks counts in
};

// What the build finds out, for the compile tool to write, the blocks as
// units.blocks counts them; false where the collator has no simple units or more
// than the tables hold. Takes some milliseconds.
bool FindSimpleUnits(const UCollator* collator, SimpleUnits& units, SimpleLevels& levels,
                     std::vector<SimpleBlock>& blocks, UErrorCode& status);

// The tables, where they were found for the collator's version; else none.
SimpleTables SimpleTablesFor(SimpleTables tables, const UCollator* collator);
// Whether there are tables and they were found with the ICU the program runs with.
bool FoundWithRunningIcu(const SimpleTables& tables);

// Appends the key ICU gives `text` under the collator the tables are for and returns
// true; false, with `out` as it was, where the text holds a unit that is neither
// simple, ignorable nor an accent, or the two of a pair, an accent after a unit that
// starts a pair with one, or accents out of their canonical order, or is longer than
// kSimpleKeyUnits.
bool AppendSimpleKey(const SimpleTables& tables, const UChar* text, std::size_t length,
                     std::vector<std::uint8_t>& out);

// An order's contractions that case could part, and their letters; with its simple
// units, where the collator was opened from the compiled rules.
struct CasedContractionsOfOrder {
    std::u16string list;
    ContractionLetters letters;
    SimpleTables simple;
};

// The rules compiled when the program was built, in ICU's binary form, for an order
// by its name ("" for the default table); empty where the build made none. With it,
// what CasedContractions, ContractionLettersOf and FindSimpleUnits say of it, asked as
// it was compiled.
struct CompiledOrder {
    const std::uint8_t* data;
    std::size_t size;
    std::u16string_view casedContractions;
    ContractionLetters letters;
    SimpleTables simple;
};
CompiledOrder CompiledOrderNamed(std::string_view name);
inline CompiledOrder CompiledOrderOf(const LocaleOrder* order) {
    return CompiledOrderNamed(order == nullptr ? "" : order->name);
}
inline CasedContractionsOfOrder CasedContractionsOf(const CompiledOrder& compiled) {
    return {std::u16string(compiled.casedContractions), compiled.letters, compiled.simple};
}

// The collator of an order (nullptr: the default table), at tertiary strength, opened
// on `root` (ICU's root collator, which must outlive it): from the compiled binary,
// or from the rules where there is none or the run's ICU refuses it, as one made for
// another ICU. Tests ask for the rules alone, to check the binaries against them.
// `casedContractions`, where given, is set as CasedContractions says. Given `compiled`
// (CompiledOrderOf the order, or none for the rules alone), it looks up nothing.
enum class UseCompiled { Yes, No };
UCollator* OpenCollator(const LocaleOrder* order, const CompiledOrder& compiled,
                        const UCollator* root, UErrorCode& status,
                        CasedContractionsOfOrder* casedContractions = nullptr);
inline UCollator* OpenCollator(const LocaleOrder* order, const UCollator* root, UErrorCode& status,
                               UseCompiled use = UseCompiled::Yes,
                               CasedContractionsOfOrder* casedContractions = nullptr) {
    return OpenCollator(order,
                        use == UseCompiled::Yes ? CompiledOrderOf(order)
                                                : CompiledOrder{nullptr, 0, {}, {}, {}},
                        root, status, casedContractions);
}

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

// ---------------------------------------------------------------- the key maker

// For tests: whether a key maker holds a collator of its own yet, and how many times the
// collator it and the makers copied from the same model clone theirs from was opened
// (CollatorUseOf, below).
struct CollatorUse {
    bool own = false;
    unsigned opened = 0;
};

// Turns lines of the active code set into sort keys of the order of
// `collationLocale` (an ICU-style locale name: fr_FR, root): byte strings whose
// memcmp order is the order of the lines, case ignored. One maker per thread.
class KeyMaker {
  public:
    explicit KeyMaker(std::string_view collationLocale);
    ~KeyMaker();
    // A maker of its own that makes the same keys, for another thread: much cheaper
    // than opening the collation again. The collator is opened at the first line any of
    // them hands ICU, once for all, and cloned by each that needs it.
    KeyMaker(const KeyMaker& model);
    KeyMaker& operator=(const KeyMaker&) = delete;

    // What the maker hands ICU for `line`, for the derivation to ask (the sections
    // weighed apart are left out).
    std::u16string TextForIcu(std::string_view line);
    // Appends the key of `line` to `out` and returns its length.
    std::size_t AppendKey(std::string_view line, std::vector<std::uint8_t>& out);
    // Compares as the keys do, but by ICU's own comparison and the sections side by
    // side, so that it checks how the keys are put together: <0, 0, >0.
    int Compare(std::string_view a, std::string_view b);

    struct State;

  private:
    std::unique_ptr<State> state;
    friend void SetKeyLimits(KeyMaker& maker, std::size_t windowBytes, std::size_t wholeKeyUnits,
                             std::size_t keyPartBytes);
    friend CollatorUse CollatorUseOf(const KeyMaker& maker);

    // For the derivation's probe: whether the maker hands ICU a symbol of kOwnAccents as
    // its base and accent, as it does unless told otherwise. The rules are derived for the
    // characters as they are, the base among them.
    void WeighOwnAccents(KeyMaker& maker, bool weigh);
    friend void WeighOwnAccents(KeyMaker& maker, bool weigh);
};

// For tests: the maker weighs UTF-8, and has a converter decode a line, in windows of
// at most `windowBytes` (as it does past kWindowBytes), and makes ICU's key in parts
// of at most `keyPartBytes` for every line weighed as more than `wholeKeyUnits` units
// (none above its default).
void SetKeyLimits(KeyMaker& maker, std::size_t windowBytes, std::size_t wholeKeyUnits,
                  std::size_t keyPartBytes);

CollatorUse CollatorUseOf(const KeyMaker& maker);

// For the derivation's probe: whether the maker hands ICU a symbol of kOwnAccents as
// its base and accent, as it does unless told otherwise. The rules are derived for the
// characters as they are, the base among them.
void WeighOwnAccents(KeyMaker& maker, bool weigh);

} // namespace platform::icu_text
