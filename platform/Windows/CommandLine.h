// The program's own splitting of the command line into parameters, on its own so
// that it can be tested apart from the process's real command line.
#pragma once

#include "platform/Platform.h"

#include <string_view>

namespace platform::windows {

// Parameters are separated by spaces and control characters. A double quote starts
// a stretch, ended by the next one, in which spaces belong to the parameter; the
// quotes themselves are dropped wherever they stand. A pair of double quotes met
// where a parameter would begin is skipped. The first parameter is the program name
// as it was typed.
ParameterList SplitCommandLine(std::string_view line);

} // namespace platform::windows
