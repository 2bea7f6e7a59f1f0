// The user's collation, case ignored, as sort keys.
#include "Platform.h"

#if defined(_WIN32)
#include "Windows/Collation.inc"
#else
#include "Unix/Collation.inc"
#endif

namespace platform {

SortKeyMaker::SortKeyMaker(const SortKeyMaker& model)
    : state(std::make_unique<State>(*model.state)) {}

} // namespace platform
