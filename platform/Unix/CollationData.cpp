/*
 * Finds the collation tailoring for a locale name and joins the pieces into one rule string for
 * ICU. A null order stands for the default table throughout, so the lookup's result can go
 * straight to the composer. Errors travel in the caller's UErrorCode, which must be checked before
 * the rules are used: a failure can leave them empty or partial.
 */
#include "Unix/CollationData.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace platform::icu_text {
namespace {

// UTF-8 never decodes to more UTF-16 units than it has bytes, so a buffer of that size suffices
// and is then cut to length. With a failure already in `status`, ICU does nothing and the result
// is empty.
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

} // namespace

const LocaleOrder* FindLocaleOrder(std::string_view locale) {
    std::string name(locale);
    for (char& c : name)
        if (c == '_')
            c = '-';
    const std::string language = name.substr(0, name.find('-'));
    // Only a fallback: for "fr_CA", an entry "fr-CA" wins wherever it stands, else the first entry
    // of language "fr".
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

std::u16string ComposeRules(const LocaleOrder* order, UErrorCode& status) {
    std::u16string rules = FromUtf8(kDefaultRules, status);
    if (order == nullptr || U_FAILURE(status))
        return rules + u'\n' + FromUtf8(kScriptOrder, status);
    UCollator* own = ucol_open(order->icuLocale, &status);
    if (U_FAILURE(status))
        return {};
    int32_t length = 0;
    // This text belongs to the collator, so it is copied before ucol_close.
    const UChar* text = ucol_getRules(own, &length);
    std::u16string tailoring(reinterpret_cast<const char16_t*>(text), std::size_t(length));
    ucol_close(own);
    RemoveOption(tailoring, u"[reorder");
    RemoveOption(tailoring, u"[backwards");
    RemoveOption(tailoring, u"[alternate");
    std::u16string composed = order->backwards ? u"[backwards 2]" : u"";
    composed += rules;
    composed += u'\n';
    composed += tailoring;
    composed += u'\n';
    composed += FromUtf8(order->rules, status);
    // Last, since ICU's tailoring may bring a script order of its own by import.
    composed += u'\n';
    composed += FromUtf8(kScriptOrder, status);
    return composed;
}

} // namespace platform::icu_text
