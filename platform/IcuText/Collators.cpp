// Opening the collator of an order: from the binary the build compiled, or from its
// rules. Kept apart from the rules themselves, which the build's compile tool links
// before any binary exists.
#include "IcuText/IcuText.h"

namespace platform::icu_text {

UCollator* OpenCollator(const LocaleOrder* order, const CompiledOrder& compiled,
                        const UCollator* root, UErrorCode& status,
                        CasedContractionsOfOrder* casedContractions) {
    if (U_FAILURE(status))
        return nullptr;
    UCollator* collator = nullptr;
    if (compiled.size > 0) {
        collator = ucol_openBinary(compiled.data, int32_t(compiled.size), root, &status);
        if (status == U_MEMORY_ALLOCATION_ERROR) {
            ucol_close(collator);
            return nullptr;
        }
        if (U_SUCCESS(status)) {
            ucol_setStrength(collator, UCOL_TERTIARY);
            if (casedContractions != nullptr)
                *casedContractions = CasedContractionsOf(compiled);
            return collator;
        }
        // Compiled for another ICU: the rules themselves, at a cost.
        ucol_close(collator);
        status = U_ZERO_ERROR;
    }
    collator = OpenRules(order, status);
    if (casedContractions != nullptr && collator != nullptr) {
        casedContractions->list = CasedContractions(collator, status);
        casedContractions->letters = ContractionLettersOf(casedContractions->list);
    }
    return collator;
}

} // namespace platform::icu_text
