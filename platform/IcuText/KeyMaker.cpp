// The key maker: collation over ICU, in the order of the system the program was made for:
// CompareStringA with NORM_IGNORECASE, which the Windows build calls. ICU weighs
// the characters, with tailoring rules derived from that order (CollationRules.h);
// a line is decoded from the code set (bad bytes become U+FFFD, in Shift-JIS the
// code page's default character, as the system decodes them) and case-folded
// first, and what that order weighs in a way of its own is taken out of the text
// and weighed here, in sections after ICU's key:
//
//   ICU's key (letters, accents, widths) 01 kana 01 word sort
//
// - Kana. Katakana, half-width and small kana are collated as the hiragana they
//   stand for, length and iteration marks as what they repeat; what tells them
//   apart comes after all of ICU's levels, run by run over the kana of the line:
//   size (small first), mark (none, iteration, length), type (katakana first),
//   width (half first); each run leaves out its last kana of the common kind.
// - Word sort. The hyphen, the apostrophe and the control characters weigh nothing
//   but a last tie-break: by their place, counted in weighed characters before
//   them (the later, the sooner), then by their own weight; so coop < co-op < cop.
//
// Before ICU, accented Latin, Greek and Cyrillic letters are spelled as their letter
// and accents (that order adds an accent's weight to its letter's, and the rules give
// ICU's accents its order), and the characters it ignores are left out.
//
// Where ICU would read a text otherwise than that order, the key maker hands it
// something that ICU reads alike: a run of voiced marks as one character for the sum
// of their weights (MarkSumForIcu), and so a run of Hebrew, Arabic or Thai marks or
// such marks before any character (kLoneMarks) and the Vietnamese tone marks where they
// are not one with a vowel (kToneMarks; where they open a line, each letter's accents
// after the next letter, PlaceLeadingTones), a symbol with an accent of its own as its
// base and the stand-in for that accent (kOwnAccents), a length mark after a word-sort
// character as a stand-in for that character, and a joiner wherever case, or an
// accented letter, parts letters that ICU would take as one (WeighUnits, PartCapitals,
// PartAccented).
//
// Both sections are left out when empty, so that most keys are ICU's alone; ICU's
// key ends in 00, below the 01 that starts them, so a line without them comes first.
#include "IcuText/CharacterClasses.h"
#include "IcuText/IcuText.h"
#include "platform/Platform.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

namespace platform::icu_text {
namespace {

constexpr std::uint8_t kSectionStart = 0x01;
constexpr UChar32 kLast = 0xFFFF; // ICU's greatest primary: a mark with nothing to repeat
constexpr UChar kJoiner = 0x034F; // weighs nothing, but no contraction reaches over it
constexpr std::size_t kLongestContraction = kLongestCasedContraction;

// The vowel each hiragana from U+3041 to U+3096 ends in, which a length mark repeats.
constexpr char16_t kVowels[] =
    u"ああいいううええおおああいいううええおおああいいううええおおああいいうううええおお"
    u"あいうえおあああいいいうううえええおおおあいうえおああううおおあいうえおああいえおん"
    u"うあえ";
static_assert(std::size(kVowels) - 1 == 0x3096 - 0x3041 + 1);

// Half-width katakana from U+FF66 to U+FF9D, as the full-width katakana they stand for.
constexpr char16_t kHalfWidthKatakana[] =
    u"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナ"
    u"ニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";
static_assert(std::size(kHalfWidthKatakana) - 1 == 0xFF9D - 0xFF66 + 1);

// The kana weights. A run leaves out the kana at its end that have the common
// weight (full size, no mark, hiragana, full width), so that most kana cost
// nothing; its end weighs as that common weight does, so it is above the others
// but in the mark run, where the common weight is the lowest.
enum : std::uint8_t { kSmall = 3, kFullSize = 4 };
enum : std::uint8_t { kNoMark = 3, kIterationMark = 4, kLengthMark = 5 };
enum : std::uint8_t { kKatakana = 3, kHiragana = 4 };
enum : std::uint8_t { kHalfWidth = 3, kFullWidth = 4 };
constexpr std::uint8_t kCommonWeights[4] = {kFullSize, kNoMark, kHiragana, kFullWidth};
constexpr std::uint8_t kRunEnds[4] = {0xFF, 0x02, 0xFF, 0xFF};
// Each ASCII character folded, NUL, which weighs nothing at all, as none.
constexpr std::array<UChar, 128> kFoldedAscii = [] {
    std::array<UChar, 128> folded{};
    for (UChar c = 1; c < 0x80; ++c)
        folded[c] = c >= 'A' && c <= 'Z' ? UChar(c + 32) : c;
    return folded;
}();
// A kana's four weights in one word, the size in the low byte.
constexpr std::uint32_t PackedKana(std::uint8_t size, std::uint8_t mark, std::uint8_t type,
                                   std::uint8_t width) {
    return std::uint32_t(size) | std::uint32_t(mark) << 8 | std::uint32_t(type) << 16 |
           std::uint32_t(width) << 24;
}
constexpr std::uint32_t kCommonKana =
    PackedKana(kCommonWeights[0], kCommonWeights[1], kCommonWeights[2], kCommonWeights[3]);

} // namespace

struct Kana {
    UChar32 hiragana = 0; // full-size, 0 for no kana
    // Its size, type and width weights, packed as PackedKana packs them, with no mark:
    // the mark is the place's, added as the kana is put.
    std::uint32_t weights = PackedKana(kFullSize, 0, kHiragana, kFullWidth);
};

namespace {

// What each kana stands for, worked out once for the table KanaOf looks in.
constexpr Kana WorkOutKana(UChar32 c) {
    std::uint8_t size = kFullSize, type = kHiragana, width = kFullWidth;
    if (c >= 0xFF66 && c <= 0xFF9D) {
        c = kHalfWidthKatakana[c - 0xFF66];
        width = kHalfWidth;
    }
    if (c >= 0x30A1 && c <= 0x30F6) {
        c -= 0x60;
        type = kKatakana;
    }
    if (c < 0x3041 || c > 0x3096)
        return {};
    switch (c) {
    case 0x3041:
    case 0x3043:
    case 0x3045:
    case 0x3047:
    case 0x3049: // ぁぃぅぇぉ
    case 0x3063:
    case 0x3083:
    case 0x3085:
    case 0x3087:
    case 0x308E: // っゃゅょゎ
        size = kSmall;
        ++c;
        break;
    case 0x3095: // ゕ
        size = kSmall;
        c = 0x304B;
        break;
    case 0x3096: // ゖ
        size = kSmall;
        c = 0x3051;
        break;
    }
    return {c, PackedKana(size, 0, type, width)};
}

// The kana of the two ranges that hold any, from U+3041 to U+30F6 and from U+FF66 to
// U+FF9D: most of a Japanese line is looked up here.
constexpr UChar32 kFirstKana = 0x3041, kLastKana = 0x30F6;
constexpr UChar32 kFirstHalfKana = 0xFF66, kLastHalfKana = 0xFF9D;
template <UChar32 kFirst, UChar32 kLast> constexpr auto KanaTable() {
    std::array<Kana, std::size_t(kLast - kFirst + 1)> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = WorkOutKana(kFirst + UChar32(i));
    return table;
}
constexpr auto kKana = KanaTable<kFirstKana, kLastKana>();
constexpr auto kHalfKana = KanaTable<kFirstHalfKana, kLastHalfKana>();

Kana KanaOf(UChar32 c) {
    if (unsigned(c - kFirstKana) <= unsigned(kLastKana - kFirstKana))
        return kKana[std::size_t(c - kFirstKana)];
    if (unsigned(c - kFirstHalfKana) <= unsigned(kLastHalfKana - kFirstHalfKana))
        return kHalfKana[std::size_t(c - kFirstHalfKana)];
    return {};
}

} // namespace

bool IsKanaVariant(char32_t c) {
    const UChar32 hiragana = KanaOf(UChar32(c)).hiragana;
    return hiragana != 0 && hiragana != UChar32(c);
}

// What a line gives ICU and the two sections. (This and Kana are out of the
// anonymous namespace, as the maker's state holds them.)
struct WeighedLine {
    std::vector<UChar> buffer; // the text, at its start; only ever grows
    std::size_t length = 0;
    // Each kana's size, mark, type and width weights, from the low byte up; each of the
    // four is a run. Every run ends where its last weight other than the common one is,
    // which is noted as the kana are put, so that most kana cost a compare.
    std::vector<std::uint32_t> kana;
    std::array<std::uint32_t, 4> kept{}; // the kana each run keeps
    std::vector<std::uint8_t> wordSort;

    void Clear() {
        length = 0;
        kana.clear();
        kept = {};
        wordSort.clear();
    }
    void AddKana(std::uint32_t weights) {
        kana.push_back(weights);
        if (weights != kCommonKana)
            for (std::size_t r = 0; r < 4; ++r)
                if ((weights >> 8 * r & 0xFF) != kCommonWeights[r])
                    kept[r] = std::uint32_t(kana.size());
    }
    bool HasSections() const { return !kana.empty() || !wordSort.empty(); }
    void AppendSections(std::vector<std::uint8_t>& out) const {
        const std::size_t at = out.size();
        out.resize(at + 6 + kept[0] + kept[1] + kept[2] + kept[3] + wordSort.size());
        std::uint8_t* put = out.data() + at;
        *put++ = kSectionStart;
        for (std::size_t r = 0; r < 4; ++r) {
            for (std::size_t k = 0; k < kept[r]; ++k)
                *put++ = std::uint8_t(kana[k] >> 8 * r);
            *put++ = kRunEnds[r];
        }
        *put++ = kSectionStart;
        if (!wordSort.empty())
            std::memcpy(put, wordSort.data(), wordSort.size());
    }
};

namespace {

// ICU counts a text in an int32_t: a longer one is beyond what it can weigh.
int32_t IcuLength(const WeighedLine& w) {
    if (w.length > std::size_t(INT32_MAX))
        RaiseOutOfMemory();
    return int32_t(w.length);
}

} // namespace

struct KeyMaker::State {
    const CodeSet& codeSet = ActiveCodeSet();
    // ICU's objects. The order's collator is opened on ICU's root collator only when a
    // line first needs it (most keys are written without it; opening it is most of a
    // short run's time), once for a maker and all the copies made from it, whichever
    // needs it first; each of them then clones a collator of its own from it, which
    // shares the compiled tables. A copy opens a converter of its own.
    struct Handles {
        struct Opened {
            const LocaleOrder* order = nullptr;
            CompiledOrder compiled{nullptr, 0, {}, {}, {}};
            std::once_flag once;
            UErrorCode status = U_ZERO_ERROR;
            UCollator* root = nullptr; // the base the compiled rules are opened on
            UCollator* collator = nullptr;
            CasedContractionsOfOrder contractions;
            unsigned opened = 0;

            ~Opened() {
                ucol_close(collator);
                ucol_close(root);
            }
        };
        Converter converter;
        std::shared_ptr<Opened> shared = std::make_shared<Opened>();
        UCollator* collator = nullptr; // this maker's own

        Handles() = default;
        Handles(const Handles& model) : shared(model.shared) {
            if (model.converter)
                converter = OpenConverter(ActiveCodeSet());
        }
        Handles& operator=(const Handles&) = delete;
        ~Handles() { ucol_close(collator); }

        UCollator* Collator() { return collator != nullptr ? collator : Clone(); }
        // The collator the makers share, opened the first time one asks.
        const Opened& Shared() {
            Opened& o = *shared;
            std::call_once(o.once, [&o] {
                o.root = ucol_open("", &o.status);
                o.collator = OpenCollator(o.order, o.compiled, o.root, o.status, &o.contractions);
                ++o.opened;
            });
            CheckIcu(o.status);
            return o;
        }
        UCollator* Clone() {
            const UCollator* model = Shared().collator;
            UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
            collator = ucol_clone(model, &status);
#else
            collator = ucol_safeClone(model, nullptr, nullptr, &status);
#endif
            CheckIcu(status);
            return collator;
        }
    } icu;
    const UNormalizer2* nfc = nullptr;
    const UNormalizer2* nfd = nullptr;
    std::u32string_view lengthMarks; // the locale's, besides ー and ｰ
    bool kanaArePlain = true;        // no kana is a word-sort, ignored or length-mark character
    bool ideographStandIns = false;  // compatibility ideographs go to ICU as stand-ins
    // The order's contractions that case could part (CasedContractions), after a line
    // feed: where there are any, a capital after a lower-case letter is parted from it.
    std::u16string casedContractions;
    ContractionLetters letters;                   // and their letters
    const CapitalAccent* capitalAccent = nullptr; // the order's, if any
    const SummedMark* summedMark = nullptr;       // the order's, if any
    bool tones = false;                           // the order weighs kToneMarks
    bool ownAccents = true;                       // kOwnAccents go to ICU as base and accent
    // Where each of them starts in `casedContractions`, and its length, listed the first
    // time one is looked up (TakesAsOne).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> contractionAt;
    std::array<std::uint16_t, 128> asciiWordSort{};
    // The unit each ASCII character goes to ICU as, folded; 0 for the word-sort
    // characters and NUL, which give none.
    std::array<UChar, 128> asciiUnits = kFoldedAscii;
    std::vector<WordSortWeight> otherWordSort; // sorted
    std::vector<UChar> decoded;
    std::vector<std::uint8_t> keyRoom;
    SimpleTables simple; // most keys are written without ICU's call
    ShiftJis shiftJis;   // which looks its pairs up once, not for each line
    // ICU indexes text in an int32_t: UTF-8 is weighed, and a converter decodes, in
    // windows of at most `windowBytes`, and a line weighed as more than
    // `wholeKeyUnits` units has its key made in parts of at most `keyPartBytes`.
    // (Lowered by tests, to reach these with short lines.)
    std::size_t windowBytes = kWindowBytes;
    std::size_t wholeKeyUnits = kWholeKeyUnits;
    std::size_t keyPartBytes = kKeyPartBytes;
    WeighedLine weighed, other, spelling;
    // The accented Latin letters from U+00C0 to U+024F as they go to ICU: folded and
    // spelled as letter and accents, with the places they count. Each is spelled the
    // first time it is met, as European text is full of them; only in UTF-8, where
    // they are common.
    struct Spelled {
        UChar units[4];
        UChar letter = 0;        // folded, as a length mark after it repeats it
        bool known = false;      // spelled, or found to be weighed by kind
        std::uint8_t length = 0; // 0: WeighByKind weighs it
        std::uint8_t places = 0;
    };
    std::array<Spelled, 0x250 - 0xC0> latin{};

    std::uint16_t WordSortWeightOf(UChar32 c) const {
        if (c < 0x80)
            return asciiWordSort[std::size_t(c)];
        auto at = std::lower_bound(
            otherWordSort.begin(), otherWordSort.end(), c,
            [](const WordSortWeight& w, UChar32 x) { return UChar32(w.character) < x; });
        return at != otherWordSort.end() && UChar32(at->character) == c ? at->weight : 0;
    }

    // A UTF-8 line of more than `windowBytes` is weighed by a loop of its own, so that
    // the common one is compiled as if there were none.
    void Weigh(std::string_view line, WeighedLine& out) {
        if (line.size() <= windowBytes)
            WeighLine<false>(line, out);
        else
            WeighLine<true>(line, out);
    }
    void AppendIcuKeyInParts(const WeighedLine& w, std::vector<std::uint8_t>& out);

  private:
    template <bool kLong> void WeighLine(std::string_view line, WeighedLine& out);
    // Where a line's weighing stands.
    struct Weighing {
        WeighedLine& out;
        UChar* end;               // of the text written so far
        UChar* limit;             // of the room made for it
        std::uint32_t place = 0;  // weighed characters so far, for word sort
        UChar32 previous = -1;    // the last character given to ICU
        Kana previousKana{};      // and its kana, when it was one
        bool lowerBefore = false; // the character before the next units is lower-case
        // The sums of the marks before any weighed character, in one word for one test
        // at the line's end: the voiced marks' in the low byte, and above it, for those
        // of kLoneMarks, their stand-in less kLoneMarkStandIns (0 for none).
        std::uint32_t leadingMarks = 0;
        std::size_t capitals = 0; // the ASCII capitals the units weighed so far end in
    };
    // The most UTF-16 units one character is weighed as: up to 8 units of letter and
    // accents, each of which may stand for a character of two units, and a joiner
    // before them (see WeighUnits).
    static constexpr std::size_t kMostUnitsOfOne = 17;

    static void MakeRoom(Weighing& w, std::size_t units) {
        if (std::size_t(w.limit - w.end) < units)
            Grow(w, units);
    }
    static void Grow(Weighing& w, std::size_t units);
    // Weighs the `length` code units at `units`, ASCII one at a time and every other
    // character as `next(i)` reads it from units[i], moving `i` past it; a capital
    // after a lower-case letter is parted from it only under an order with
    // `kCasedContractions`, by a loop of its own.
    template <typename Unit, typename Next>
    [[gnu::always_inline]] inline void WeighUnits(Weighing& w, const Unit* units,
                                                  std::size_t length, Next next) {
        if (casedContractions.size() > 1)
            WeighUnits<true>(w, units, length, next);
        else
            WeighUnits<false>(w, units, length, next);
    }
    template <bool kCasedContractions, typename Unit, typename Next>
    [[gnu::always_inline]] inline void WeighUnits(Weighing& w, const Unit* units,
                                                  std::size_t length, Next next);
    // An ASCII character: most go to ICU folded, one unit each (asciiUnits).
    [[gnu::always_inline]] void WeighAscii(Weighing& w, UChar32 c) {
        const UChar unit = asciiUnits[std::size_t(c)];
        if (unit == 0) {
            WeighAsciiApart(w, c);
            return;
        }
        *w.end++ = unit;
        ++w.place;
        w.previous = unit;
        w.previousKana = {};
    }
    // A word-sort character or NUL.
    void WeighAsciiApart(Weighing& w, UChar32 c);
    // A character past ASCII: an accented Latin letter of UTF-8 text by the spelling
    // kept for it, anything else by WeighByKind.
    void WeighNonAscii(Weighing& w, UChar32 c);
    // Most of a Japanese or Chinese line, weighed where it is read: an ideograph, or kana
    // that is no mark where no kana is weighed otherwise. False for anything else.
    [[gnu::always_inline]] bool WeighIdeographOrKana(Weighing& w, UChar32 c) {
        // (The unified ideographs, most of them, tested for first.)
        if (unsigned(c - 0x4E00) < 0xA000 - 0x4E00 || IsPlainIdeograph(char32_t(c))) {
            if (ideographStandIns)
                c = UChar32(IdeographForIcu(char32_t(c)));
            Put(w, c);
            ++w.place;
            w.previous = c;
            w.previousKana = {};
            return true;
        }
        // No case, no word sort, nothing ignored. Between the hiragana and the katakana
        // the table holds the marks, as no kana.
        if (kanaArePlain && unsigned(c - kFirstKana) <= unsigned(kLastKana - kFirstKana)) {
            if (const Kana& kana = kKana[std::size_t(c - kFirstKana)]; kana.hiragana != 0) {
                PutKana(w, kana, kNoMark);
                return true;
            }
        }
        return false;
    }
    // By what the character is: an ideograph, kana, a word-sort or ignored character,
    // or a letter, folded and spelled as letter and accents where it has them.
    void WeighByKind(Weighing& w, UChar32 c);
    const Spelled& SpellingOf(UChar32 c);
    void WeighLetter(Weighing& w, UChar32 c);
    void PartCapitals(Weighing& w, std::size_t capitals, UChar32 lower);
    static bool HasLetter(std::uint32_t letters, UChar unit) {
        return unsigned(unit) - 'a' < 26u && (letters >> (unit - 'a') & 1u) != 0;
    }
    bool FollowsInContraction(UChar before, UChar32 after) const {
        return unsigned(before) - 'a' < 26u && unsigned(after) - 'a' < 26u &&
               (letters.follows[before - 'a'] >> (after - 'a') & 1u) != 0;
    }
    bool TakesAsOne(const UChar* text, std::size_t length);
    void PartAccented(Weighing& w, const UChar* spelled, std::size_t length);
    static void AddWordSort(Weighing& w, std::uint16_t weight);
    static void AddVoicedMark(Weighing& w, unsigned weight);
    static bool SplitVoicedKana(Weighing& w, UChar* at);
    bool PutOwnAccent(Weighing& w, UChar32 c) const;
    void WeighLoneMark(Weighing& w, const LoneMark& mark) const;
    const LoneMark* MarkOf(UChar unit) const {
        const LoneMark* mark = LoneMarkOf(unit);
        return mark == nullptr && tones ? ToneMarkOf(unit) : mark;
    }
    void PlaceLeadingMarks(Weighing& w, char32_t sum);
    void PlaceLeadingTones(Weighing& w, char32_t sum);
    UChar* SpellInAscii(Weighing& w, UChar* at);
    static void PutAt(Weighing& w, UChar* from, UChar* to, char32_t c);
    // Kana goes to ICU as the full-size hiragana it stands for; the rest of its weights
    // go to the kana section.
    static void PutKana(Weighing& w, const Kana& kana, std::uint8_t mark) {
        w.out.AddKana(kana.weights | PackedKana(0, mark, 0, 0));
        Put(w, kana.hiragana);
        ++w.place;
        w.previous = kana.hiragana;
        w.previousKana = kana;
    }
    static void Put(Weighing& w, UChar32 c) {
        if (c <= 0xFFFF) {
            *w.end++ = UChar(c);
        } else {
            *w.end++ = U16_LEAD(c);
            *w.end++ = U16_TRAIL(c);
        }
    }
};

namespace {

void SetWordSortWeights(KeyMaker::State& s, const LocaleOrder* order) {
    const std::vector<WordSortWeight> all = WordSortWeightsOf(order);
    for (const WordSortWeight& w : all) {
        if (w.character < 0x80) {
            s.asciiWordSort[w.character] = w.weight;
            s.asciiUnits[w.character] = w.weight != 0 ? 0 : kFoldedAscii[w.character];
        } else {
            s.otherWordSort.push_back(w);
        }
    }
    std::sort(s.otherWordSort.begin(), s.otherWordSort.end(),
              [](const auto& a, const auto& b) { return a.character < b.character; });
}

UChar32 Unvoiced(const UNormalizer2* nfc, UChar32 c) {
    UChar decomposition[4];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = unorm2_getRawDecomposition(nfc, c, decomposition, 4, &status);
    if (U_FAILURE(status) || length < 2)
        return c;
    UChar32 first;
    int32_t i = 0;
    U16_NEXT(decomposition, i, length, first);
    return first;
}

// Whether ICU weighs `a` and `b` alike but at the third level.
bool SameToThirdLevel(const UCollator* collator, UChar a, UChar b) {
    std::uint8_t keyA[32], keyB[32];
    const int32_t lengthA = ucol_getSortKey(collator, &a, 1, keyA, int32_t(sizeof keyA));
    const int32_t lengthB = ucol_getSortKey(collator, &b, 1, keyB, int32_t(sizeof keyB));
    if (lengthA > int32_t(sizeof keyA) || lengthB > int32_t(sizeof keyB))
        return false;
    for (int32_t i = 0, levels = 0; i < lengthA && i < lengthB; ++i) {
        if (keyA[i] != keyB[i])
            return false;
        if (keyA[i] == kSectionStart && ++levels == 2)
            return true;
    }
    return false;
}

// What a length or iteration mark after `c`, no kana, weighs as: `c` again, but
// without its width or case weight. The form of `c` of the other width stands for
// that where the order weighs it before `c` (the narrow form of a full-width
// character, and ･ of ・, whose width the system weighs), and so does the one
// character of its compatibility decomposition that the order weighs before it at
// the third level alone (1 for ①, whose circle the system weighs as a case; not a
// for ⓐ, whose circle is an accent); where it has none, ICU weighs no less than `c`.
// (ICU loads the compatibility data the first time this asks for it, not at start-up.)
UChar32 RepeatedForm(const UCollator* collator, UChar32 c) {
    const auto single = [](UChar32 x) {
        UChar decomposition[2];
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
        const int32_t length = unorm2_getRawDecomposition(nfkc, x, decomposition, 2, &status);
        return U_SUCCESS(status) && length == 1 ? UChar32(decomposition[0]) : -1;
    };
    if (c < 0x2190 || c > 0xFFEE)
        return c;
    UChar32 other = -1;
    if (u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE) == U_DT_WIDE)
        other = single(c);
    for (UChar32 half = 0xFF61; other < 0 && half <= 0xFFEE;
         half = half == 0xFF65 ? 0xFFE8 : half + 1)
        if (single(half) == c)
            other = half;
    bool thirdLevel = false;
    if (other < 0) {
        other = single(c);
        thirdLevel = true;
    }
    if (other < 0 || other > 0xFFFF || c > 0xFFFF)
        return c;
    const UChar a = UChar(other), b = UChar(c);
    if (thirdLevel && !SameToThirdLevel(collator, a, b))
        return c;
    return ucol_strcoll(collator, &a, 1, &b, 1) == UCOL_LESS ? other : c;
}

} // namespace

template <bool kLong> void KeyMaker::State::WeighLine(std::string_view line, WeighedLine& out) {
    out.Clear();
    // An ASCII character gives one UTF-16 unit, written without a check: the room left
    // is kept at least one unit for each code unit of the line still to weigh. Any
    // other character is checked for, as an accented letter can give more units than
    // it has bytes (U+01D5, two bytes, is three: U, diaeresis, macron).
    std::vector<UChar>& text = out.buffer;
    std::size_t room = line.size();
    if (codeSet.DecodesByConverter()) {
        decoded.clear();
        Decode(codeSet, icu.converter.get(), line, decoded, windowBytes);
        room = decoded.size();
    }
    room += kMostUnitsOfOne;
    if (text.size() < room)
        text.resize(room);
    Weighing w{out, text.data(), text.data() + text.size()};
    const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
    const std::size_t size = line.size();
    if (codeSet.utf8) {
        auto weigh = [&](const std::uint8_t* from, std::size_t length) {
            WeighUnits(w, from, length, [&](std::size_t& i) {
                // Kana and ideographs take three bytes: those well formed are read here.
                if ((from[i] & 0xF0) == 0xE0 && length - i >= 3) {
                    const unsigned second = from[i + 1] ^ 0x80u, third = from[i + 2] ^ 0x80u;
                    const UChar32 c = UChar32((from[i] & 0x0Fu) << 12 | second << 6 | third);
                    if ((second | third) < 0x40 && c >= 0x800 && (c & 0xF800) != 0xD800) {
                        i += 3;
                        return c;
                    }
                }
                int32_t at = int32_t(i);
                UChar32 c;
                U8_NEXT(from, at, int32_t(length), c);
                i = std::size_t(at);
                return c < 0 ? 0xFFFD : c;
            });
        };
        if constexpr (!kLong) {
            weigh(bytes, size);
        } else {
            // ICU's step indexes in an int32_t: a longer line is weighed in windows,
            // each taking the trail bytes after it that a character in it may claim.
            for (std::size_t start = 0; start < size;) {
                std::size_t end = start + std::min(size - start, windowBytes);
                for (int trail = 0; end < size && trail < 3 && U8_IS_TRAIL(bytes[end]); ++trail)
                    ++end;
                MakeRoom(w, end - start + kMostUnitsOfOne);
                weigh(bytes + start, end - start);
                start = end;
            }
        }
    } else if (codeSet.shiftJis) {
        WeighUnits(w, bytes, size,
                   [&](std::size_t& i) { return UChar32(shiftJis.Next(bytes, i, size)); });
    } else {
        const UChar* units = decoded.data();
        const std::size_t length = decoded.size();
        WeighUnits(w, units, length, [&](std::size_t& i) {
            UChar32 c;
            U16_NEXT(units, i, length, c);
            return c;
        });
    }
    if (w.leadingMarks != 0) {
        if ((w.leadingMarks & 0xFF) != 0)
            PlaceLeadingMarks(w, MarkSumForIcu(w.leadingMarks & 0xFF));
        if (tones && (w.leadingMarks >> 16) == kToneScript)
            PlaceLeadingTones(w, kLoneMarkStandIns + (w.leadingMarks >> 8));
        else if ((w.leadingMarks >> 8) != 0)
            PlaceLeadingMarks(w, kLoneMarkStandIns + (w.leadingMarks >> 8));
    }
    out.length = std::size_t(w.end - text.data());
}

template <bool kCasedContractions, typename Unit, typename Next>
void KeyMaker::State::WeighUnits(Weighing& w, const Unit* units, std::size_t length, Next next) {
    // Letters that the order takes as one (Danish aa, Hungarian cs) are one only as
    // written in lower case, in capitals or with a capital first: a lower-case letter
    // and a capital after it are two, and go to ICU with the joiner between them, as
    // folding would join them. Whether the character before units[at] is lower-case
    // is read from the units themselves where it is ASCII, so that the common case
    // keeps no state; a unit below 0x80 that ends a longer character (a Shift-JIS
    // trail byte) is told apart by where that character ended.
    std::size_t otherEnd = 0;        // where the last character past ASCII ended
    bool otherLower = w.lowerBefore; // whether it was lower-case (at 0: the one before)
    auto lowerBefore = [&](std::size_t at) {
        return at == otherEnd ? otherLower : unsigned(units[at - 1]) - 'a' < 26u;
    };
    // The ASCII capitals just before units[at], those that ended the units before
    // counted (w.capitals).
    auto capitalsBefore = [&](std::size_t at) {
        std::size_t count = 0;
        while (at - count > otherEnd && unsigned(units[at - count - 1]) - 'A' < 26u)
            ++count;
        return at == count ? count + w.capitals : count;
    };
    for (std::size_t i = 0; i < length;) {
        if (units[i] < 0x80) { // the common case, kept cheap
            const UChar32 c = units[i];
            if (kCasedContractions && unsigned(c) - 'A' < 26u && lowerBefore(i)) {
                MakeRoom(w, length - i + 1);
                *w.end++ = kJoiner;
            }
            // (Capitals that no contraction could take with it are passed by at once.)
            if (kCasedContractions && unsigned(c) - 'a' < 26u &&
                (i >= otherEnd + 2
                     ? unsigned(units[i - 1]) - 'A' < 26u && unsigned(units[i - 2]) - 'A' < 26u &&
                           (FollowsInContraction(UChar(units[i - 1] + 32), c) ||
                            FollowsInContraction(UChar(units[i - 2] + 32), units[i - 1] + 32))
                     : capitalsBefore(i) >= 2)) {
                MakeRoom(w, length - i + 1);
                PartCapitals(w, capitalsBefore(i), c);
            }
            WeighAscii(w, c);
            if (kCasedContractions && capitalAccent != nullptr && i > otherEnd &&
                unsigned(c | 0x20) == unsigned(capitalAccent->second) &&
                units[i - 1] == Unit(capitalAccent->first - 32)) {
                MakeRoom(w, length - i);
                *w.end++ = capitalAccent->mark;
            }
            ++i;
            continue;
        }
        const bool split = kCasedContractions && lowerBefore(i);
        const UChar32 c = next(i);
        // No letter from U+3000 on has a case that matters here.
        otherEnd = i;
        otherLower = kCasedContractions && c < 0x3000 && u_islower(c);
        // An ideograph or kana gives no more units than it was read from, and so needs no
        // room of its own; but a compatibility ideograph may go to ICU as a stand-in of
        // two units.
        if ((c < 0xF900 || c >= 0xFB00) && WeighIdeographOrKana(w, c))
            continue;
        MakeRoom(w, length - i + kMostUnitsOfOne);
        if (split && c < 0x3000 && u_isupper(c))
            *w.end++ = kJoiner;
        WeighNonAscii(w, c);
    }
    if (kCasedContractions && length > 0) {
        w.lowerBefore = lowerBefore(length);
        w.capitals = capitalsBefore(length);
    }
}

// `capitals` ASCII capitals, the last units given to ICU, then a lower-case letter:
// the order takes letters as one only as written in lower case, in capitals or with
// just a capital first, so no run of letters taken as one starts before the last
// capital and takes the lower-case letter (Hungarian DZs is dz and s, and DDzs is d
// and dzs). The capitals are read as the order reads them, the longest run taken as
// one first (none is longer than TakesAsOne looks), up to the last capital; where
// that run ends, a joiner parts it from what follows. (ICU has been given the
// capitals folded, one unit each.)
void KeyMaker::State::PartCapitals(Weighing& w, std::size_t capitals, UChar32 lower) {
    UChar* const folded = w.end - capitals;
    // A joiner where no contraction could reach over changes nothing: the reading ends
    // before the last capital or before the lower-case letter.
    if (!FollowsInContraction(folded[capitals - 1], lower) &&
        !FollowsInContraction(folded[capitals - 2], folded[capitals - 1]))
        return;
    std::size_t p = 0;
    while (p + 1 < capitals) {
        std::size_t taken = 1;
        if (!HasLetter(letters.starts, folded[p])) {
            ++p;
            continue;
        }
        for (std::size_t end = std::min(capitals, p + kLongestContraction);
             end >= p + 2 && taken == 1; --end)
            if (TakesAsOne(folded + p, end - p))
                taken = end - p;
        p += taken;
    }
    if (FollowsInContraction(folded[p - 1], p == capitals ? lower : UChar32(folded[p])))
        PutAt(w, folded + p, folded + p, kJoiner);
}

// Whether the order weighs the letters as one: one of the contractions the build
// listed (which weigh otherwise than their first letter and the rest apart), found in
// the sorted list.
bool KeyMaker::State::TakesAsOne(const UChar* text, std::size_t length) {
    if (contractionAt.empty()) {
        for (std::size_t at = 1; at < casedContractions.size();) {
            const std::size_t end = casedContractions.find(u'\n', at);
            contractionAt.emplace_back(std::uint32_t(at), std::uint32_t(end - at));
            at = end + 1;
        }
    }
    const std::u16string_view wanted(text, length);
    const auto entry = [this](const std::pair<std::uint32_t, std::uint32_t>& at) {
        return std::u16string_view(casedContractions).substr(at.first, at.second);
    };
    const auto found =
        std::lower_bound(contractionAt.begin(), contractionAt.end(), wanted,
                         [&](const auto& at, std::u16string_view x) { return entry(at) < x; });
    return found != contractionAt.end() && entry(*found) == wanted;
}

// An accented letter, spelled as its letter and accents: the system takes letters as
// one as it has them written, and so never joins the letters before it with this
// letter's own but where the order takes the accented letter itself into the run
// (Croatian dž); ICU, given the letter apart from its accents, would (Danish aǎ is a
// and ǎ, not å with a caron). A joiner parts them.
void KeyMaker::State::PartAccented(Weighing& w, const UChar* spelled, std::size_t length) {
    UChar text[kLongestContraction * 2];
    const UChar* const start = w.out.buffer.data();
    const UChar* from = w.end;
    for (std::size_t before = 1; before < kLongestContraction; ++before) {
        if (from == start || unsigned(from[-1]) - 'a' >= 26u)
            return;
        --from;
        if (!HasLetter(letters.starts, *from))
            continue;
        std::copy(from, from + before, text);
        text[before] = spelled[0];
        if (!TakesAsOne(text, before + 1))
            continue;
        const std::size_t whole = std::min(length, kLongestContraction - before);
        std::copy(spelled, spelled + whole, text + before);
        if (!TakesAsOne(text, before + whole))
            *w.end++ = kJoiner;
        return;
    }
}

void KeyMaker::State::Grow(Weighing& w, std::size_t units) {
    std::vector<UChar>& text = w.out.buffer;
    const std::size_t written = std::size_t(w.end - text.data());
    text.resize(std::max(2 * text.size(), written + units));
    w.end = text.data() + written;
    w.limit = text.data() + text.size();
}

void KeyMaker::State::WeighAsciiApart(Weighing& w, UChar32 c) {
    if (std::uint16_t weight = asciiWordSort[std::size_t(c)]; weight != 0)
        AddWordSort(w, weight);
    // NUL weighs nothing at all.
}

void KeyMaker::State::AddWordSort(Weighing& w, std::uint16_t weight) {
    const std::uint32_t later = UINT32_MAX - w.place;
    std::vector<std::uint8_t>& section = w.out.wordSort;
    for (int shift = 24; shift >= 0; shift -= 8)
        section.push_back(std::uint8_t(later >> shift));
    section.push_back(std::uint8_t(weight >> 8));
    section.push_back(std::uint8_t(weight));
    // It still parts the letters around it: co-op's o-o and Danish CIA-agent's a-a
    // are not taken as one letter. The grapheme joiner, which ICU ignores, keeps them
    // apart.
    *w.end++ = kJoiner;
    // What a length or iteration mark after it repeats.
    w.previous = UChar32(kRepeatedWordSortStandIns + (weight >> 8));
    w.previousKana = {};
}

// Units that hold no accent weight of the system's where a voiced mark could add its
// own: the word-sort characters' joiners, the private use area's characters (the
// user-defined characters of code page 932) and a length or iteration mark with
// nothing to repeat, which the system gives no accent at all.
namespace {

bool HoldsNoAccent(UChar unit) {
    return unit == kJoiner || unit == UChar(kLast) || (unit >= 0xE000 && unit < 0xF900);
}

} // namespace

// The marks after a character go to ICU as one, for their sum (see MarkSumForIcu),
// just after it: each mark adds to the run the units before it end in, those that
// hold no accent passed over; marks before any character that holds one are summed
// apart.
void KeyMaker::State::AddVoicedMark(Weighing& w, unsigned weight) {
    UChar* const start = w.out.buffer.data();
    UChar* last = w.end;
    while (last != start && HoldsNoAccent(last[-1]))
        --last;
    if (last == start) {
        const std::uint32_t voiced = HeldMarkSum((w.leadingMarks & 0xFF) + weight);
        w.leadingMarks = (w.leadingMarks & ~0xFFu) | voiced;
        return;
    }
    if (SplitVoicedKana(w, last - 1))
        ++last;
    unsigned sum = 2; // the accent weight of the character the marks are on, as most have
    UChar* run = last;
    if (const unsigned own = MarkSumOfUnit(last[-1]); own != 0) {
        sum = own;
        run = last - 1;
    } else if (last - start >= 2 && U16_IS_TRAIL(last[-1]) && U16_IS_LEAD(last[-2])) {
        const char32_t c = char32_t(U16_GET_SUPPLEMENTARY(last[-2], last[-1]));
        if (c >= kMarkSumStandIns + kFirstMarkSumStandIn && c <= kMarkSumStandIns + kLastMarkSum) {
            sum = unsigned(c - kMarkSumStandIns);
            run = last - 2;
        }
    }
    PutAt(w, run, last, MarkSumForIcu(HeldMarkSum(sum + weight)));
}

// A voiced kana written as one character (が) weighs as its kana with the voiced mark's
// accent, which ICU holds inside it: where marks add to that accent or weigh before it,
// the kana goes to ICU apart from its mark, which stands for that sum (MarkSumForIcu).
bool KeyMaker::State::SplitVoicedKana(Weighing& w, UChar* at) {
    if (*at < 0x3041 || *at > 0x3096)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    UChar parts[4];
    const int32_t length = unorm2_getRawDecomposition(nfc, *at, parts, 4, &status);
    if (U_FAILURE(status) || length != 2 || MarkSumOfUnit(parts[1]) == 0)
        return false;
    *at = parts[0];
    PutAt(w, at + 1, at + 1, parts[1]);
    return true;
}

namespace {

// What a tone mark after the text from `start` to `end` is on (kToneMarks): a vowel it
// can be one with, whether that vowel has a breve or a circumflex, and the accent
// weight of the letter. (ICU is given ă â ê ô ơ ư as their vowel and U+0306, U+0302
// or U+031B.)
struct ToneBase {
    bool vowel = false, hat = false;
    unsigned accent = 2;
};
ToneBase ToneBaseOf(const UChar* start, const UChar* end) {
    ToneBase base;
    if (end == start)
        return base;
    if (kTonesOnFour.find(end[-1]) != kTonesOnFour.npos) {
        base.accent = 4;
        return base;
    }
    if (end[-1] == 0x0302 || end[-1] == 0x0306 || end[-1] == 0x031B) {
        base.hat = end[-1] != 0x031B;
        if (--end == start)
            return base;
        base.accent = 4;
    }
    switch (end[-1]) {
    case u'a':
    case u'e':
    case u'i':
    case u'o':
    case u'u':
    case u'y':
        base.vowel = true;
        break;
    default:
        base.hat = false;
        base.accent = 2;
        break;
    }
    return base;
}

} // namespace

// A mark of kLoneMarks or kToneMarks: after a mark of its script, or the stand-in for
// such marks, both go to ICU as the stand-in for their sum, the units that hold no
// accent passed over as the system passes over them; with no character that holds an
// accent before it, it is summed apart, as the voiced marks there are.
void KeyMaker::State::WeighLoneMark(Weighing& w, const LoneMark& mark) const {
    UChar* const start = w.out.buffer.data();
    UChar* last = w.end;
    while (last != start && HoldsNoAccent(last[-1]))
        --last;
    if (last == start) {
        // The marks after the first add to the sum of its script.
        const std::uint32_t lone = w.leadingMarks >> 8;
        const unsigned script = lone == 0 ? mark.script : lone >> 8;
        const unsigned sum = std::min((lone & 0xFF) + mark.weight, LastLoneMarkSum(script));
        w.leadingMarks = (w.leadingMarks & 0xFF) |
                         std::uint32_t(LoneMarkSumForIcu(script, sum) - kLoneMarkStandIns) << 8;
        return;
    }
    const unsigned most = LastLoneMarkSum(mark.script);
    if (const LoneMark* before = MarkOf(last[-1]);
        before != nullptr && before->script == mark.script) {
        // The mark before gives way to the stand-in for both. (A tone that is one with a
        // letter other than a vowel, ñ, weighs there as an accent of a letter.)
        unsigned on = WeightOnLetter(*before);
        if (mark.asIs != 0 && before->asIs != 0 && last - start >= 2 &&
            !ToneBaseOf(start, last - 1).vowel)
            on = AccentOnLetterOf(before->mark);
        PutAt(w, last - 1, last, LoneMarkSumForIcu(mark.script, std::min(on + mark.weight, most)));
        return;
    }
    if (last - start >= 2 && U16_IS_TRAIL(last[-1]) && U16_IS_LEAD(last[-2])) {
        const char32_t c = char32_t(U16_GET_SUPPLEMENTARY(last[-2], last[-1]));
        const char32_t first = LoneMarkSumForIcu(mark.script, 0);
        if (c > first && c <= first + most) {
            PutAt(w, last - 2, last, first + std::min(unsigned(c - first) + mark.weight, most));
            return;
        }
    }
    if (mark.asIs != 0) {
        const ToneBase base = ToneBaseOf(start, last);
        // After an accent that is no tone (ü, ç), and no part of a letter of its own (â):
        // the stand-in for their sum in place of that accent.
        if (const unsigned accent = last - start >= 2 ? AccentOnLetterOf(last[-1]) : 0;
            accent != 0 && base.accent != 4) {
            PutAt(w, last - 1, last,
                  LoneMarkSumForIcu(mark.script, std::min(accent + mark.weight, most)));
            return;
        }
        if (last != w.end || !base.vowel || (base.hat && mark.mark == kToneApartOnHats)) {
            Put(w, UChar32(LoneMarkSumForIcu(mark.script, base.accent + mark.weight)));
            return;
        }
    }
    Put(w, UChar32(mark.mark));
}

namespace {

// Whether ICU weighs the text from `from` to `end` with the primary weights of the text
// from `from` to `part`, its start: whether the accents after `part` are accents to it,
// not part of a letter of their own. (A text too long to tell is taken to.)
bool SamePrimaries(const UCollator* collator, const UChar* from, const UChar* part,
                   const UChar* end) {
    std::uint8_t whole[64], start[64];
    const int32_t wholeLength =
        ucol_getSortKey(collator, from, int32_t(end - from), whole, int32_t(sizeof whole));
    const int32_t startLength =
        ucol_getSortKey(collator, from, int32_t(part - from), start, int32_t(sizeof start));
    if (wholeLength > int32_t(sizeof whole) || startLength > int32_t(sizeof start))
        return true;
    for (int32_t i = 0; i < wholeLength && i < startLength; ++i) {
        if (whole[i] != start[i])
            return false;
        if (whole[i] <= kSectionStart) // the end of the primary weights
            return true;
    }
    return true;
}

} // namespace

// The stand-in for a sum of marks before any weighed character goes to ICU after the
// first that holds an accent: the system compares the sum with the accent weight of
// the other line's first character (ﾞH before Hﾞ, after H), which ICU weighs at that
// place. A Thai or Lao vowel written before its consonant is one with it to ICU, so
// the stand-in goes after both, and after the letters an order takes as one
// (Vietnamese nh); and after the accents of a letter written as one character where
// ICU takes them as a letter of their own with it (Vietnamese ă), but for the marks
// summed here. Other accents come after it, as the system's do.
void KeyMaker::State::PlaceLeadingMarks(Weighing& w, char32_t sum) {
    MakeRoom(w, 3);
    UChar* at = w.out.buffer.data();
    while (at != w.end && HoldsNoAccent(*at))
        ++at;
    if (at != w.end && at + 1 != w.end &&
        ((*at >= 0x0E40 && *at <= 0x0E44) || (*at >= 0x0EC0 && *at <= 0x0EC4)))
        ++at;
    if (at != w.end && *at >= 0x80)
        at = SpellInAscii(w, at);
    UChar* const first = at;
    if (at != w.end && SplitVoicedKana(w, at)) {
        PutAt(w, at + 1, at + 1, sum);
        return;
    }
    if (at != w.end) {
        std::size_t taken = 1;
        if (HasLetter(letters.starts, *at))
            for (std::size_t length =
                     std::min<std::size_t>(std::size_t(w.end - at), kLongestContraction);
                 length >= 2 && taken == 1; --length)
                if (TakesAsOne(at, length))
                    taken = length;
        at += taken == 1 && U16_IS_LEAD(*at) && at + 1 != w.end ? 2 : taken;
    }
    UChar* accents = at;
    while (accents != w.end && *accents >= 0x0300 && *accents < 0x0370 &&
           MarkOf(*accents) == nullptr)
        ++accents;
    if (accents != at && !SamePrimaries(icu.Collator(), first, at, accents))
        at = accents;
    // ICU's marks for the sums 3 and 4 would let a contraction of the letter with the
    // accents after them (и and the breve: й) reach over them, weighing them after
    // the accents; the joiner keeps them apart, as the other sums' stand-ins do.
    if (at != accents && (sum == 0x3099 || sum == 0x309A)) {
        PutAt(w, at, at, kJoiner);
        ++at;
    }
    PutAt(w, at, at, sum);
}

namespace {

// Whether ICU weighs `c` as an accent of the letter before it: a combining mark (not
// the joiner, which weighs nothing), or a stand-in for a sum of marks.
bool IsAccentToIcu(UChar32 c) {
    return (u_charType(c) == U_NON_SPACING_MARK && c != kJoiner) ||
           (char32_t(c) >= kLoneMarkStandIns &&
            char32_t(c) < kLoneMarkStandIns + 0x100 * std::size(kLoneMarkLevels)) ||
           (char32_t(c) >= kMarkSumStandIns && char32_t(c) < kMarkSumStandIns + 0x100);
}

// The accent weight the system gives a letter holding the accents from `from` to `to`
// as ICU is given them (a letter of 4, a contraction, holds `own`), where those are no
// more than a tone: 0 for others, which ICU weighs as they are wherever they stand.
unsigned ToneSlot(const UChar* from, const UChar* to, unsigned own, bool vowel, bool contraction) {
    if (from == to)
        return own;
    std::size_t i = 0;
    const std::size_t length = std::size_t(to - from);
    UChar32 c;
    U16_NEXT(from, i, length, c);
    if (i != length)
        return 0;
    const char32_t first = LoneMarkSumForIcu(kToneScript, 0);
    if (const LoneMark* tone = ToneMarkOf(char32_t(c)); tone != nullptr)
        return contraction ? own + tone->weight
               : vowel     ? WeightOnLetter(*tone)
                           : AccentOnLetterOf(tone->mark); // one with a letter, ñ
    if (char32_t(c) > first && char32_t(c) <= first + LastLoneMarkSum(kToneScript))
        return unsigned(char32_t(c) - first) + (contraction ? own - 2 : 0);
    return 0;
}

} // namespace

// Tone marks before any weighed character, under the Vietnamese order: the system
// gives their sum an accent slot of its own, before the first character's, so that
// every character's accent weight there is one slot later than in a line without
// them (and its last 2s, as everywhere, left out). ICU weighs the accents of a letter
// after it, so the key maker hands it the sum after the first character, and each
// character's accents after the next one; the last character's come last, after the
// stand-in for kToneSlotStart, as no letter starts their slot. There they weigh against
// the accents of that next character in other lines, which ICU is given without the 4
// that ă â ê ô ơ ư đ and the letters the order takes as one hold with none: a tone, or
// such a 4, goes as the stand-in for its weight, and a 4 goes as nothing after such a
// letter, as a 2 does after any other.
void KeyMaker::State::PlaceLeadingTones(Weighing& w, char32_t sum) {
    const std::vector<UChar> text(w.out.buffer.data(), w.end);
    w.end = w.out.buffer.data();
    MakeRoom(w, 3 * text.size() + 6); // a unit can gain a stand-in and a joiner after it
    const unsigned last = LastLoneMarkSum(kToneScript);
    const UChar* const units = text.data();
    const std::size_t length = text.size();
    // The accents to put after the next character: a weight, or (0) the units as they are.
    unsigned moved = unsigned(sum - LoneMarkSumForIcu(kToneScript, 0));
    UChar movedUnits[8];
    std::size_t movedLength = 0;
    // After a character that holds `own` with no accents, or (0) after the last.
    auto putMoved = [&](unsigned own) {
        if (own == 0 && (moved == 0 ? movedLength != 0 : moved > 2)) {
            const char32_t start = LoneMarkSumForIcu(kToneScript, kToneSlotStart);
            *w.end++ = U16_LEAD(start);
            *w.end++ = U16_TRAIL(start);
            own = 2;
        }
        if (moved == 0) {
            w.end = std::copy(movedUnits, movedUnits + movedLength, w.end);
        } else if (moved != own && moved > 2) {
            const char32_t standIn = LoneMarkSumForIcu(kToneScript, std::min(moved, last));
            *w.end++ = U16_LEAD(standIn);
            *w.end++ = U16_TRAIL(standIn);
        }
    };
    for (std::size_t i = 0; i < length;) {
        UChar32 c;
        std::size_t next = i;
        U16_NEXT(units, next, length, c);
        if (HoldsNoAccent(units[i]) || IsAccentToIcu(c)) {
            w.end = std::copy(units + i, units + next, w.end);
            i = next;
            continue;
        }
        bool contraction = false;
        if (HasLetter(letters.starts, units[i]))
            for (std::size_t n = std::min(length - i, kLongestContraction); n >= 2 && !contraction;
                 --n)
                if (TakesAsOne(units + i, n)) {
                    contraction = true;
                    next = i + n;
                }
        const ToneBase base = ToneBaseOf(units + i, units + next);
        unsigned own = contraction ? 4 : base.accent;
        if (const ToneBase hat = next < length && !contraction
                                     ? ToneBaseOf(units + i, units + next + 1)
                                     : ToneBase{};
            hat.vowel && hat.accent == 4) {
            own = 4; // a vowel with a breve, a circumflex or a horn: ICU's letter of its own
            ++next;
        }
        w.end = std::copy(units + i, units + next, w.end);
        putMoved(own);
        // Its accents, and those after a hyphen or an apostrophe after it, which the
        // units that hold no accent part from it.
        UChar accents[8];
        std::size_t accentLength = 0;
        for (i = next; i < length;) {
            UChar32 accent;
            std::size_t at = i;
            U16_NEXT(units, at, length, accent);
            if (HoldsNoAccent(units[i])) {
                *w.end++ = units[i];
            } else if (!IsAccentToIcu(accent)) {
                break;
            } else if (accentLength + (at - i) <= std::size(accents)) {
                accentLength =
                    std::size_t(std::copy(units + i, units + at, accents + accentLength) - accents);
            } else { // more accents than that stay with their letter
                w.end = std::copy(units + i, units + at, w.end);
            }
            i = at;
        }
        // (Where they parted it from the next letter, they still do: that is no letter
        // the order takes as one with it.)
        if (accentLength != 0)
            *w.end++ = kJoiner;
        moved = ToneSlot(accents, accents + accentLength, own, base.vowel, contraction);
        movedLength =
            moved == 0
                ? std::size_t(std::copy(accents, accents + accentLength, movedUnits) - movedUnits)
                : 0;
    }
    putMoved(0);
}

// A character the rules weigh as the ASCII it stands for (㏄ as cc, ㎏ as kg) is that
// many characters to the system, and the marks before it weigh after the first: the
// character goes to ICU as that ASCII. Where the text at `at` now starts.
UChar* KeyMaker::State::SpellInAscii(Weighing& w, UChar* at) {
    const std::size_t units = U16_IS_LEAD(*at) && at + 1 != w.end ? 2 : 1;
    UChar32 c = *at;
    if (units == 2)
        c = U16_GET_SUPPLEMENTARY(at[0], at[1]);
    UErrorCode status = U_ZERO_ERROR;
    UChar spelled[8];
    const int32_t length =
        unorm2_getDecomposition(unorm2_getNFKDInstance(&status), c, spelled, 8, &status);
    if (U_FAILURE(status) || length < 2)
        return at;
    for (int32_t i = 0; i < length; ++i) {
        if (spelled[i] >= 0x80)
            return at;
        spelled[i] = kFoldedAscii[spelled[i]];
    }
    if (ucol_strcoll(icu.Collator(), at, int32_t(units), spelled, length) != UCOL_EQUAL)
        return at;
    const std::ptrdiff_t offset = at - w.out.buffer.data();
    MakeRoom(w, std::size_t(length) + 3); // and the room PlaceLeadingMarks made
    at = w.out.buffer.data() + offset;
    std::memmove(at + length, at + units, std::size_t(w.end - at - units) * sizeof(UChar));
    std::copy(spelled, spelled + length, at);
    w.end += std::ptrdiff_t(length) - std::ptrdiff_t(units);
    return at;
}

// Puts `c` in place of the units from `from` to `to`, those after them moved up.
void KeyMaker::State::PutAt(Weighing& w, UChar* from, UChar* to, char32_t c) {
    const std::size_t count = U16_LENGTH(c);
    std::memmove(from + count, to, std::size_t(w.end - to) * sizeof(UChar));
    w.end += std::ptrdiff_t(count) - (to - from);
    if (count == 1) {
        *from = UChar(c);
    } else {
        from[0] = U16_LEAD(c);
        from[1] = U16_TRAIL(c);
    }
}

void KeyMaker::State::WeighNonAscii(Weighing& w, UChar32 c) {
    if (c >= 0xC0 && c < 0x250 && codeSet.utf8) {
        const Spelled& spelled = SpellingOf(c);
        if (spelled.length > 1 && HasLetter(letters.continues, spelled.units[0]))
            PartAccented(w, spelled.units, spelled.length);
        if (spelled.length != 0) {
            for (std::uint8_t i = 0; i < spelled.length; ++i)
                *w.end++ = spelled.units[i];
            w.place += spelled.places;
            w.previous = spelled.letter;
            w.previousKana = {};
            return;
        }
    }
    WeighByKind(w, c);
}

// The letter weighed on its own by kind; kept when it comes out as plain text, which
// is all a spelling from the table can give.
const KeyMaker::State::Spelled& KeyMaker::State::SpellingOf(UChar32 c) {
    Spelled& spelled = latin[std::size_t(c - 0xC0)];
    if (spelled.known)
        return spelled;
    spelled.known = true;
    WeighedLine& alone = spelling;
    alone.Clear();
    if (alone.buffer.size() < kMostUnitsOfOne)
        alone.buffer.resize(kMostUnitsOfOne);
    Weighing w{alone, alone.buffer.data(), alone.buffer.data() + alone.buffer.size()};
    WeighByKind(w, c);
    alone.length = std::size_t(w.end - alone.buffer.data());
    if (alone.HasSections() || alone.length == 0 || alone.length > 4)
        return spelled;
    std::copy(alone.buffer.begin(), alone.buffer.begin() + std::ptrdiff_t(alone.length),
              spelled.units);
    for (std::size_t i = 0; i < alone.length; ++i)
        spelled.places = std::uint8_t(spelled.places + PlaceCountOf(alone.buffer[i]));
    spelled.length = std::uint8_t(alone.length);
    spelled.letter = UChar(w.previous);
    return spelled;
}

void KeyMaker::State::WeighByKind(Weighing& w, UChar32 c) {
    if (WeighIdeographOrKana(w, c))
        return;
    if (IsKanaBlock(c) && kanaArePlain) { // no case, no word sort, nothing ignored
        WeighLetter(w, c);
        return;
    }
    if (std::uint16_t weight = WordSortWeightOf(c); weight != 0) {
        AddWordSort(w, weight);
        return;
    }
    if (IsIgnored(char32_t(c)))
        return;
    c = Fold(c);
    if (IsDecomposedForIcu(c)) {
        // An accented letter goes to ICU as its letter and accents, which the rules
        // weigh as the system adds up an accented letter's weight. (Tailoring the
        // letters written as one character instead would make every plain letter
        // start a contraction, slowing every key.)
        UChar decomposition[8];
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = unorm2_getDecomposition(nfd, c, decomposition, 8, &status);
        if (U_SUCCESS(status) && length > 1 && HasLetter(letters.continues, decomposition[0]))
            PartAccented(w, decomposition, std::size_t(length));
        if (U_SUCCESS(status) && length > 0) {
            for (int32_t i = 0; i < length;) {
                UChar32 part;
                U16_NEXT(decomposition, i, length, part);
                if (tones && ToneMarkOf(char32_t(part)) != nullptr) {
                    // The system weighs a letter written as one with a tone as its
                    // table has it, not as the tone written apart: ICU's rules do.
                    Put(w, part);
                    w.previous = part;
                } else {
                    WeighLetter(w, part);
                }
            }
            w.previous = c; // a length mark repeats the letter, accents and all
            return;
        }
    }
    if (summedMark != nullptr && char32_t(c) == summedMark->mark) {
        AddVoicedMark(w, summedMark->weight);
        return;
    }
    if (PutOwnAccent(w, c))
        return;
    WeighLetter(w, c);
}

// A character of kOwnAccents, where the table is in force, as a letter and an accent,
// which the marks around it add to (AddVoicedMark, PlaceLeadingMarks). False for any
// other character, which is left to the caller.
bool KeyMaker::State::PutOwnAccent(Weighing& w, UChar32 c) const {
    const OwnAccent* own = ownAccents ? OwnAccentOf(char32_t(c)) : nullptr;
    if (own == nullptr)
        return false;
    Put(w, UChar32(own->base));
    Put(w, UChar32(MarkSumForIcu(own->accent)));
    w.place += PlaceCountOf(own->character);
    w.previous = UChar32(own->character);
    w.previousKana = {};
    return true;
}

void KeyMaker::State::WeighLetter(Weighing& w, UChar32 c) {
    if (c >= UChar32(kToneMarks[0].mark) && c <= UChar32(kLastLoneMark)) {
        if (const LoneMark* mark = MarkOf(UChar(c)); mark != nullptr) {
            WeighLoneMark(w, *mark);
            return;
        }
    }
    c = UChar32(VoicedMarkFor(char32_t(c)));
    if (c == 0xFF9E || c == 0xFF9F) {
        // Part of the character before it: what a mark after it repeats is that one.
        AddVoicedMark(w, c == 0xFF9E ? 3 : 4);
        return;
    }
    Kana kana = KanaOf(c);
    std::uint8_t mark = kNoMark;
    const bool isLength =
        c == 0x30FC || c == 0xFF70 || // ー ｰ
        (!lengthMarks.empty() && lengthMarks.find(char32_t(c)) != lengthMarks.npos);
    const bool iteration = c == 0x309D || c == 0x309E || c == 0x30FD || c == 0x30FE;
    if (isLength || iteration || c == 0x3005) { // ー ｰ, ゝ ゞ ヽ ヾ, 々
        if (w.previous < 0) {
            c = kLast;
        } else if (w.previousKana.hiragana != 0) {
            // A mark after kana is the kana it repeats, of that kana's size and type;
            // ゞ ヾ and 々 repeat it unvoiced as ゝ does, with a voiced mark's accent
            // (ゞ that of one on no character: いゞ is い with 3, as ぎ is き with 3).
            const Kana& before = w.previousKana;
            UChar32 repeated = before.hiragana;
            if (isLength)
                repeated = kVowels[repeated - 0x3041];
            else
                repeated = Unvoiced(nfc, repeated);
            if (repeated < 0)
                repeated = before.hiragana;
            kana = {repeated, (before.weights & PackedKana(0xFF, 0, 0xFF, 0)) |
                                  PackedKana(0, 0, 0, c == 0xFF70 ? kHalfWidth : kFullWidth)};
            mark = isLength ? kLengthMark : kIterationMark;
        } else if (PlaceCountOf(char32_t(w.previous)) > 1) {
            c = kLast; // a character weighed as several (㏄ as cc) is nothing to repeat
            kana = {};
        } else {
            c = RepeatedForm(icu.Collator(), w.previous); // after anything else, that again
            kana = {};
            if (PutOwnAccent(w, c))
                return;
        }
    }
    if (kana.hiragana != 0) {
        const Kana before = w.previousKana;
        PutKana(w, kana, mark);
        if (mark == kLengthMark)
            w.previousKana = before; // an iteration mark after it repeats that kana again
        else if (c == 0x3005)
            AddVoicedMark(w, 3);
        else if (c == 0x309E || c == 0x30FE)
            Put(w, UChar32(MarkSumForIcu(3)));
        return;
    }
    Put(w, c);
    w.place += PlaceCountOf(c);
    w.previous = c;
    w.previousKana = {};
}

KeyMaker::KeyMaker(std::string_view collationLocale) : state(std::make_unique<State>()) {
    State& s = *state;
    if (s.codeSet.DecodesByConverter())
        s.icu.converter = OpenConverter(s.codeSet);
    UErrorCode status = U_ZERO_ERROR;
    s.nfc = unorm2_getNFCInstance(&status);
    s.nfd = unorm2_getNFDInstance(&status);
    CheckIcu(status);
    const LocaleOrder* order = FindLocaleOrder(collationLocale);
    SetWordSortWeights(s, order);
    if (order != nullptr)
        s.lengthMarks = LengthMarksOf(*order);
    s.ideographStandIns = PlacesCompatibilityIdeographs(order);
    for (char32_t ignored : kIgnored)
        s.kanaArePlain = s.kanaArePlain && !IsKanaBlock(UChar32(ignored));
    for (const WordSortWeight& w : s.otherWordSort)
        s.kanaArePlain = s.kanaArePlain && !IsKanaBlock(UChar32(w.character));
    for (char32_t mark : s.lengthMarks)
        s.kanaArePlain = s.kanaArePlain && !IsKanaBlock(UChar32(mark));
    // What the key maker knows of the order comes with the compiled binary. Only a run
    // of another ICU than the one its simple units were found with opens the collator
    // here, to see whether it takes the binary and the units are still good for it.
    s.icu.shared->order = order;
    const CompiledOrder& compiled = s.icu.shared->compiled = CompiledOrderOf(order);
    CasedContractionsOfOrder contractions;
    if (compiled.size > 0 && FoundWithRunningIcu(compiled.simple)) {
        contractions = CasedContractionsOf(compiled);
        s.simple = compiled.simple;
    } else {
        const State::Handles::Opened& opened = s.icu.Shared();
        contractions = opened.contractions;
        s.simple = SimpleTablesFor(contractions.simple, opened.collator);
    }
    s.casedContractions = u'\n' + contractions.list;
    s.letters = contractions.letters;
    if (order != nullptr && !contractions.list.empty())
        s.capitalAccent = CapitalAccentOf(order->name);
    s.tones = order != nullptr && WeighsTones(order->name);
    if (order != nullptr)
        s.summedMark = SummedMarkOf(order->name);
}

KeyMaker::KeyMaker(const KeyMaker& model) : state(std::make_unique<State>(*model.state)) {}

KeyMaker::~KeyMaker() = default;

std::u16string KeyMaker::TextForIcu(std::string_view line) {
    State& s = *state;
    s.Weigh(line, s.weighed);
    return {reinterpret_cast<const char16_t*>(s.weighed.buffer.data()), s.weighed.length};
}

std::size_t KeyMaker::AppendKey(std::string_view line, std::vector<std::uint8_t>& out) {
    State& s = *state;
    WeighedLine& w = s.weighed;
    s.Weigh(line, w);
    std::size_t start = out.size();
    // Keys run to a few bytes per character; the guess is corrected when short. The
    // key is made in room of the maker's own, which only grows, so that no room is
    // cleared for each line.
    if (w.length > s.wholeKeyUnits) {
        s.AppendIcuKeyInParts(w, out);
    } else if (s.simple.units == nullptr ||
               !AppendSimpleKey(s.simple, w.buffer.data(), w.length, out)) {
        // Not made of simple units alone (SimpleKeys.cpp), which most lines are: ICU's call.
        // Within the limit the guess, the room and the key all fit ICU's int32_t.
        std::vector<std::uint8_t>& room = s.keyRoom;
        std::size_t guess = w.length * 4 + 16;
        if (room.size() < guess)
            room.resize(guess);
        UCollator* const collator = s.icu.Collator();
        int32_t length = ucol_getSortKey(collator, w.buffer.data(), int32_t(w.length), room.data(),
                                         int32_t(room.size()));
        if (length <= 0)
            CheckIcu(U_MEMORY_ALLOCATION_ERROR);
        if (std::size_t(length) > room.size()) {
            room.resize(std::size_t(length));
            ucol_getSortKey(collator, w.buffer.data(), int32_t(w.length), room.data(), length);
        }
        out.insert(out.end(), room.begin(), room.begin() + length);
    }
    if (w.HasSections()) {
        out.pop_back(); // ICU's closing 00
        w.AppendSections(out);
    }
    return out.size() - start;
}

// The key ICU's whole call makes, made part by part: each call walks the text again
// from the start of the level it stands in and skips the bytes of that level it gave
// before, so the parts are large. ICU's iterator counts the text in an int32_t, and
// the bytes of a level already given and those asked for must fit one as well.
void KeyMaker::State::AppendIcuKeyInParts(const WeighedLine& w, std::vector<std::uint8_t>& out) {
    UCharIterator text;
    uiter_setString(&text, w.buffer.data(), IcuLength(w));
    std::uint32_t where[2] = {0, 0}; // the level, and the bytes of it given so far
    const std::size_t part = std::min(w.length * 4 + 16, keyPartBytes);
    for (;;) {
        const std::size_t count = std::min(part, std::size_t(INT32_MAX) - where[1]);
        if (count == 0)
            RaiseOutOfMemory();
        const std::size_t at = out.size();
        out.resize(at + count);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = ucol_nextSortKeyPart(icu.Collator(), &text, where, out.data() + at,
                                                    int32_t(count), &status);
        CheckIcu(status);
        out.resize(at + std::size_t(length));
        if (std::size_t(length) < count)
            break;
    }
    out.push_back(0); // the closing 00 of ICU's whole key, which the parts leave out
}

CollatorUse CollatorUseOf(const KeyMaker& maker) {
    const KeyMaker::State::Handles& icu = maker.state->icu;
    return {icu.collator != nullptr, icu.shared->opened};
}

void WeighOwnAccents(KeyMaker& maker, bool weigh) {
    maker.state->ownAccents = weigh;
}

void SetKeyLimits(KeyMaker& maker, std::size_t windowBytes, std::size_t wholeKeyUnits,
                  std::size_t keyPartBytes) {
    maker.state->windowBytes = std::clamp<std::size_t>(windowBytes, 1, kWindowBytes);
    maker.state->wholeKeyUnits = std::min(wholeKeyUnits, kWholeKeyUnits);
    maker.state->keyPartBytes = std::clamp<std::size_t>(keyPartBytes, 1, kKeyPartBytes);
}

int KeyMaker::Compare(std::string_view a, std::string_view b) {
    State& s = *state;
    s.Weigh(a, s.weighed);
    s.Weigh(b, s.other);
    const UCollationResult order =
        ucol_strcoll(s.icu.Collator(), s.weighed.buffer.data(), IcuLength(s.weighed),
                     s.other.buffer.data(), IcuLength(s.other));
    if (order != UCOL_EQUAL)
        return int(order);
    std::vector<std::uint8_t> sa, sb;
    if (s.weighed.HasSections())
        s.weighed.AppendSections(sa);
    if (s.other.HasSections())
        s.other.AppendSections(sb);
    return std::lexicographical_compare(sa.begin(), sa.end(), sb.begin(), sb.end())   ? -1
           : std::lexicographical_compare(sb.begin(), sb.end(), sa.begin(), sa.end()) ? 1
                                                                                      : 0;
}

} // namespace platform::icu_text
