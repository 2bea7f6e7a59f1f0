// The rules of an order as ICU takes them, composed from the generated tables, and
// the lookup of a locale's order.
#include "IcuText/CharacterClasses.h"
#include "IcuText/IcuText.h"

#include <algorithm>
#include <span>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace platform::icu_text {
namespace {

std::u16string FromUtf8(std::string_view text, UErrorCode& status) {
    std::u16string out(text.size(), u'\0');
    int32_t length = 0;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &length, text.data(),
                  int32_t(text.size()), &status);
    out.resize(U_SUCCESS(status) ? std::size_t(length) : 0);
    return out;
}

// Takes out of ICU's tailoring an option the system's order does not have.
void RemoveOption(std::u16string& rules, std::u16string_view option) {
    for (std::size_t at; (at = rules.find(option)) != std::u16string::npos;) {
        std::size_t end = rules.find(u']', at);
        rules.erase(at, end == std::u16string::npos ? std::u16string::npos : end - at + 1);
    }
}

void AppendCodePoint(std::u16string& rules, char32_t c) {
    if (c > 0xFFFF) {
        rules += char16_t(U16_LEAD(c));
        rules += char16_t(U16_TRAIL(c));
    } else {
        rules += char16_t(c);
    }
}

// The rules that place the code page's characters ICU would place otherwise: the
// extension kanji, in the order of their IBM codes (the NEC-selected copies of rows
// 89 to 92 are the same characters), and the private use area.
std::u16string JapaneseCodePageRules(UErrorCode& status) {
    std::string codes;
    for (int lead = 0xFA; lead <= 0xFC; ++lead)
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F)
                codes += {char(lead), char(trail)};
    UConverter* converter = ucnv_open("windows-31j", &status);
    std::u16string decoded(codes.size(), u'\0');
    int32_t length =
        ucnv_toUChars(converter, reinterpret_cast<UChar*>(decoded.data()), int32_t(decoded.size()),
                      codes.data(), int32_t(codes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        return {};
    // Just before the kanji come the characters the code page maps to the private
    // use area (its user-defined characters, and 0xA0 and 0xFD-0xFF), in code-point
    // order, then 仝 and the era names ㍾ ㍽ ㍼ ㍻; ICU would put the first after
    // everything and 仝 after the second level.
    std::u16string chain = u"&[before 1]\u4E9C<*\uE000-\uE757\uF8F0-\uF8F3"
                           u"<\u4EDD<\u337E<\u337D<\u337C<\u337B\n";
    // The enclosed ideographs each follow their kanji, with a weight of their own.
    chain += u"&\u53F3<\u32A8&\u4E0B<\u32A6&\u682A<\u3231&\u5DE6<\u32A7"
             u"&\u4E0A<\u32A4&\u4E2D<\u32A5&\u6709<\u3232&\u4EE3<\u3239\n";
    chain += u"&\u7199"; // 熙, the last kanji of the second level
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(decoded.data(), i, length, c);
        if (!IsIdeograph(char32_t(c)))
            continue;
        chain += u'<';
        AppendCodePoint(chain, IdeographForIcu(char32_t(c)));
    }
    return chain;
}

// The stand-ins for sums of marks from `lightest` to `last` (`standIn` gives each),
// among the marks ICU weighs on a letter (`onLetter`, with the system's accent weight of
// each there), at the second level or the third (`level`): a sum weighs as the mark
// whose weight it is, else just before the first heavier one, else after the stand-in
// of the sum before it: the first such apart at `level`, the rest at the third unless
// `restApart` (ICU's room between the last of a script's marks and the next of its
// own is small). A sum that `held` gives another for is given no stand-in.
template <typename StandIn, typename Held>
std::u16string SumRules(StandIn standIn, Held held, unsigned lightest, unsigned last,
                        unsigned level, bool restApart, std::span<const MarkOnLetter> onLetter) {
    std::u16string rules;
    const char16_t* const after = level == 3 ? u"<<<" : u"<<";
    unsigned heaviest = 0;
    for (const MarkOnLetter& m : onLetter)
        heaviest = std::max(heaviest, unsigned(m.weight));
    unsigned previous = lightest - 1; // the last sum placed
    for (unsigned sum = lightest; sum <= last; ++sum) {
        if (held(sum) != sum)
            continue;
        const MarkOnLetter* next = nullptr; // the lightest mark on a letter not below the sum
        for (const MarkOnLetter& m : onLetter)
            if (m.weight >= sum && (next == nullptr || m.weight < next->weight))
                next = &m;
        if (next == nullptr) {
            rules += u'&';
            AppendCodePoint(rules, standIn(previous));
            rules += sum == heaviest + 1 || restApart ? after : u"<<<";
        } else if (next->weight == sum) {
            rules += u'&';
            AppendCodePoint(rules, next->mark);
            rules += u'=';
        } else {
            rules += level == 3 ? u"&[before 3]" : u"&[before 2]";
            AppendCodePoint(rules, next->mark);
            rules += after;
        }
        AppendCodePoint(rules, standIn(sum));
        rules += u'\n';
        previous = sum;
    }
    return rules;
}

std::u16string ScriptSumRules(unsigned script, unsigned lightest,
                              std::span<const MarkOnLetter> onLetter) {
    return SumRules([script](unsigned sum) { return LoneMarkSumForIcu(script, sum); },
                    [](unsigned sum) { return sum; }, lightest, LastLoneMarkSum(script),
                    kLoneMarkLevels[script], false, onLetter);
}

// The marks of `marks` of one script as they go to ICU on a letter, and the weight of
// the lightest.
unsigned MarksOnLetter(std::span<const LoneMark> marks, unsigned script,
                       std::vector<MarkOnLetter>& onLetter) {
    unsigned lightest = 0xFF;
    for (const LoneMark& m : marks) {
        if (m.script == script) {
            lightest = std::min(lightest, unsigned(m.weight));
            onLetter.push_back({m.mark, std::uint8_t(WeightOnLetter(m))});
        }
    }
    return lightest;
}

// The sums of the marks of kLoneMarks, script by script: ICU weighs each mark on a
// letter as the system does.
std::u16string LoneMarkRules() {
    std::u16string rules;
    for (const LoneMark& first : kLoneMarks) {
        if (&first != kLoneMarks && (&first)[-1].script == first.script)
            continue; // the script's marks are placed from its first
        std::vector<MarkOnLetter> onLetter;
        const unsigned lightest = MarksOnLetter(kLoneMarks, first.script, onLetter);
        rules += ScriptSumRules(first.script, lightest, onLetter);
    }
    return rules;
}

// The sums of the tone marks, under an order that weighs them so: among the tones on a
// vowel and the accents the rules weigh after them (but the breve and the circumflex,
// of letters of their own there); and before them all the stand-in that starts an
// accent slot of its own (kToneSlotStart).
std::u16string ToneMarkRules() {
    std::vector<MarkOnLetter> onLetter;
    const unsigned lightest =
        std::min(MarksOnLetter(kToneMarks, kToneScript, onLetter), kToneSlotStart);
    unsigned heaviestTone = 0;
    for (const MarkOnLetter& tone : onLetter)
        heaviestTone = std::max(heaviestTone, unsigned(tone.weight));
    for (const MarkOnLetter& m : kAccentsOnLetter)
        if (m.weight > heaviestTone && ToneMarkOf(m.mark) == nullptr && m.mark != 0x0302 &&
            m.mark != 0x0306)
            onLetter.push_back(m);
    return ScriptSumRules(kToneScript, lightest, onLetter);
}

// The stand-ins the key maker hands ICU for what the system weighs as one (see
// CharacterClasses.h) but the voiced marks' sums: the repeated word-sort characters
// before the space, the first of the characters with a weight, and the sums of the
// marks of kLoneMarks.
std::u16string StandInRules() {
    std::u16string rules = u"&[before 1]' '";
    for (char32_t high = 1; high <= 0xFF; ++high) {
        rules += u'<';
        AppendCodePoint(rules, kRepeatedWordSortStandIns + high);
    }
    return rules + u'\n' + LoneMarkRules();
}

// The sums of voiced marks, ICU's own voiced marks among them, each at the second level
// among the accents of letters as the default rules place them: composed right after
// those, before a locale's rules move any.
std::u16string VoicedMarkRules() {
    return SumRules(MarkSumForIcu, HeldMarkSum, 3, kLastMarkSum, 2, true, kAccentsOnLetter);
}

} // namespace

bool PlacesExtensionKanji(std::string_view orderName) {
    return orderName == "ja-JP";
}

bool PlacesCompatibilityIdeographs(std::string_view orderName) {
    const std::string_view language = orderName.substr(0, orderName.find('-'));
    return PlacesExtensionKanji(orderName) || language == "zh" || language == "ko";
}

char32_t CompatibilityIdeographForIcu(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    UChar decomposition[4];
    if (U_FAILURE(status) ||
        unorm2_getRawDecomposition(nfd, UChar32(c), decomposition, 4, &status) <= 0)
        return c;
    return 0x10FC00 + (c - 0xF900);
}

const LocaleOrder* FindLocaleOrder(std::string_view locale) {
    std::string name(locale);
    for (char& c : name)
        if (c == '_')
            c = '-';
    // The table is sorted by name and every name holds its language before a '-'
    // (PackLocaleOrders checks both), so a language's orders stand together, the
    // first of them first.
    auto first = [](std::string_view key) {
        return std::lower_bound(kLocaleOrders.begin(), kLocaleOrders.end(), key,
                                [](const LocaleOrder& order, std::string_view key) {
                                    return std::string_view(order.name) < key;
                                });
    };
    auto exact = first(name);
    if (exact != kLocaleOrders.end() && exact->name == name)
        return &*exact;
    const std::string language = name.substr(0, name.find('-')) + '-';
    auto sameLanguage = first(language);
    if (sameLanguage != kLocaleOrders.end() &&
        std::string_view(sameLanguage->name).starts_with(language))
        return &*sameLanguage;
    return nullptr;
}

std::u16string IcuTailoring(const char* icuLocale, UErrorCode& status) {
    UCollator* own = ucol_open(icuLocale, &status);
    if (U_FAILURE(status))
        return {};
    int32_t length = 0;
    const UChar* text = ucol_getRules(own, &length);
    std::u16string tailoring(reinterpret_cast<const char16_t*>(text), std::size_t(length));
    ucol_close(own);
    RemoveOption(tailoring, u"[reorder");
    RemoveOption(tailoring, u"[backwards");
    RemoveOption(tailoring, u"[alternate");
    return tailoring;
}

std::u16string ComposeRules(const RuleParts& parts, UErrorCode& status) {
    std::u16string rules = FromUtf8(parts.defaultRules, status);
    rules += u'\n' + VoicedMarkRules();
    if (parts.icuLocale.empty() || U_FAILURE(status))
        return rules + StandInRules() + FromUtf8(parts.scriptOrder, status);
    std::u16string tailoring = IcuTailoring(std::string(parts.icuLocale).c_str(), status);
    if (U_FAILURE(status))
        return {};
    std::u16string composed = parts.backwards ? u"[backwards 2]" : u"";
    composed += rules;
    composed += u'\n';
    composed += tailoring;
    composed += u'\n';
    composed += FromUtf8(parts.localeRules, status);
    if (PlacesExtensionKanji(parts.name)) {
        composed += u'\n';
        composed += JapaneseCodePageRules(status);
    }
    composed += u'\n';
    composed += StandInRules();
    if (WeighsTones(parts.name))
        composed += ToneMarkRules();
    // Last, since ICU's tailoring may bring a script order of its own by import.
    composed += FromUtf8(parts.scriptOrder, status);
    return composed;
}

std::u16string CasedContractions(const UCollator* collator, UErrorCode& status) {
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, false, &status);
    std::u16string found;
    UChar text[64];
    for (int32_t item = 0; U_SUCCESS(status) && item < uset_getItemCount(contractions); ++item) {
        UChar32 start, end;
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length =
            uset_getItem(contractions, item, &start, &end, text, 64, &itemStatus);
        // As the key maker looks them up: in lower case.
        bool casedBefore = false, both = false, folded = true;
        for (int32_t i = 0; U_SUCCESS(itemStatus) && i < length;) {
            UChar32 c;
            U16_NEXT(text, i, length, c);
            const bool cased = u_hasBinaryProperty(c, UCHAR_CASED);
            folded = folded && UChar32(Fold(char32_t(c))) == c;
            both = both || (casedBefore && cased);
            casedBefore = cased;
        }
        // Those the rules make weigh as their first letter and the rest apart (Hungarian
        // ccs as c and cs) are no more one than the letters written apart.
        UChar apart[65];
        const int32_t first = U16_IS_LEAD(text[0]) && length > 1 ? 2 : 1;
        std::copy(text, text + first, apart);
        apart[first] = 0x034F; // the joiner, which no contraction reaches over
        std::copy(text + first, text + length, apart + first + 1);
        if (both && folded && length <= int32_t(kLongestCasedContraction) &&
            ucol_strcoll(collator, text, length, apart, length + 1) != UCOL_EQUAL) {
            found.append(reinterpret_cast<const char16_t*>(text), std::size_t(length));
            found += u'\n';
        }
    }
    uset_close(contractions);
    return found;
}

ContractionLetters ContractionLettersOf(std::u16string_view contractions) {
    ContractionLetters letters;
    for (std::size_t i = 0; i < contractions.size(); ++i) {
        const char16_t unit = contractions[i];
        if (unit < u'a' || unit > u'z')
            continue;
        const char16_t before = i == 0 ? u'\n' : contractions[i - 1];
        (before == u'\n' ? letters.starts : letters.continues) |= 1u << (unit - u'a');
        if (before >= u'a' && before <= u'z')
            letters.follows[std::size_t(before - u'a')] |= 1u << (unit - u'a');
    }
    return letters;
}

UCollator* OpenRules(const LocaleOrder* order, UErrorCode& status, UParseError* where) {
    std::u16string rules = ComposeRules(order, status);
    if (U_FAILURE(status))
        return nullptr;
    UParseError ignored;
    UCollator* collator =
        ucol_openRules(reinterpret_cast<const UChar*>(rules.data()), int32_t(rules.size()),
                       UCOL_DEFAULT, UCOL_TERTIARY, where != nullptr ? where : &ignored, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    return collator;
}

std::u16string ComposeRules(const LocaleOrder* order, UErrorCode& status) {
    if (order == nullptr)
        return ComposeRules(RuleParts{.defaultRules = kDefaultRules, .scriptOrder = kScriptOrder},
                            status);
    return ComposeRules(RuleParts{.name = order->name,
                                  .icuLocale = order->icuLocale,
                                  .backwards = order->backwards,
                                  .defaultRules = kDefaultRules,
                                  .localeRules = RulesOf(*order),
                                  .scriptOrder = kScriptOrder},
                        status);
}

} // namespace platform::icu_text
