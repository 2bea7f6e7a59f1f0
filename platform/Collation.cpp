// The user's collation, case ignored, as sort keys.
#include "Platform.h"

#if defined(_WIN32)
#include "Windows/Collation.inc"
#else
#include "Unix/Collation.inc"
#endif
