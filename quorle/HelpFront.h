// The help front: the usage and version screen, brief or detailed.
#pragma once

#include "switches/Switches.h"

#include <string>
#include <string_view>

namespace quorle {

// The executable's file name without its extension (the text from its last dot).
std::string ProgramBaseName(std::string_view executableFileName);

// Writes the screen for the request's level to standard output and ends the
// program with exit code 0.
[[noreturn]] void ShowHelp(switches::HelpRequest request, std::string_view programPath);

} // namespace quorle
