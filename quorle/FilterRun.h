// The filter run: from the parameters to the sorted output and the exit code.
#pragma once

#include "platform/Platform.h"

namespace quorle {

// Reads the switches, collects, sorts and writes the lines, and ends the program:
// exit code 0, 99 when it refuses its input or output, 1 on a platform failure.
[[noreturn]] void RunFilter(const platform::ParameterList& parameters);

} // namespace quorle
