// The rules of an order as ICU takes them, composed from the generated tables, and
// the lookup of a locale's order.
#include "IcuText/CharacterClasses.h"
#include "IcuText/IcuText.h"

#include <algorithm>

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

// The stand-ins for the sums of the marks of kLoneMarks, script by script: a sum
// weighs as the mark after a letter whose weight it is (2 + the mark's), else just
// before the first heavier one, else after the stand-in of the sum before it: the
// first such apart at the second level, the rest at the third, as ICU's room between
// the last of a script's marks and the next of its own is small.
std::u16string LoneMarkRules() {
    std::u16string rules;
    for (const LoneMark& first : kLoneMarks) {
        if (&first != kLoneMarks && (&first)[-1].script == first.script)
            continue; // the script's marks are placed from its first
        const bool third = kLoneMarkLevels[first.script] == 3;
        const char16_t* const after = third ? u"<<<" : u"<<";
        unsigned lightest = 0xFF, heaviest = 0;
        for (const LoneMark& m : kLoneMarks) {
            if (m.script == first.script) {
                lightest = std::min(lightest, unsigned(m.weight));
                heaviest = std::max(heaviest, unsigned(m.weight));
            }
        }
        for (unsigned sum = lightest; sum <= LastLoneMarkSum(first.script); ++sum) {
            const LoneMark* next = nullptr; // the lightest mark after a letter not below the sum
            for (const LoneMark& m : kLoneMarks)
                if (m.script == first.script && m.weight + 2u >= sum &&
                    (next == nullptr || m.weight < next->weight))
                    next = &m;
            if (next == nullptr) {
                rules += u'&';
                AppendCodePoint(rules, LoneMarkSumForIcu(first.script, sum - 1));
                rules += sum == heaviest + 3 ? after : u"<<<";
            } else if (next->weight + 2u == sum) {
                rules += u'&';
                AppendCodePoint(rules, next->mark);
                rules += u'=';
            } else {
                rules += third ? u"&[before 3]" : u"&[before 2]";
                AppendCodePoint(rules, next->mark);
                rules += after;
            }
            AppendCodePoint(rules, LoneMarkSumForIcu(first.script, sum));
            rules += u'\n';
        }
    }
    return rules;
}

// The stand-ins the key maker hands ICU for what the system weighs as one (see
// CharacterClasses.h): the sums of voiced marks, in the order of the sums from the
// semi-voiced mark of ICU's own voiced kana (4) on, and the repeated word-sort
// characters before the space, the first of the characters with a weight.
std::u16string StandInRules() {
    std::u16string rules = u"&\u309A";
    for (unsigned sum = 5; sum <= kLastMarkSum; ++sum) {
        rules += u"<<";
        AppendCodePoint(rules, MarkSumForIcu(sum));
    }
    rules += u"\n&[before 1]' '";
    for (char32_t high = 1; high <= 0xFF; ++high) {
        rules += u'<';
        AppendCodePoint(rules, kRepeatedWordSortStandIns + high);
    }
    return rules + u'\n' + LoneMarkRules();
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
    const std::string language = name.substr(0, name.find('-'));
    const LocaleOrder* sameLanguage = nullptr;
    for (const LocaleOrder& order : kLocaleOrders) {
        std::string_view orderName = order.name;
        if (orderName == name)
            return &order;
        if (sameLanguage == nullptr && orderName.substr(0, orderName.find('-')) == language)
            sameLanguage = &order;
    }
    return sameLanguage;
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
    if (parts.icuLocale.empty() || U_FAILURE(status))
        return rules + u'\n' + StandInRules() + FromUtf8(parts.scriptOrder, status);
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
                                  .localeRules = order->rules,
                                  .scriptOrder = kScriptOrder},
                        status);
}

} // namespace platform::icu_text
