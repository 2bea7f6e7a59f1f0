// The user's collation, case ignored, as sort keys.
#include "Internal.h"

#include <algorithm>

#if defined(_WIN32)
#include "Windows/Collation.inc"
#else
#include "Unix/Collation.inc"
#endif

namespace platform {

SortKeyMaker::SortKeyMaker(const SortKeyMaker& model)
    : state(std::make_unique<State>(*model.state)) {}

unsigned SortKeyThreads(std::string_view text, unsigned threads) {
    const unsigned limit = internal::SortKeyThreadLimit(text);
    return std::max(1u, limit == 0 ? threads : std::min(threads, limit));
}

} // namespace platform
