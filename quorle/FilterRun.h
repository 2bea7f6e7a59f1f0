// The filter run: from the parameters to the sorted output and the exit code.
#pragma once

#include "platform/Platform.h"

#include <string>
#include <string_view>

namespace quorle {

// The state of one run.
struct RunSwitches {
    bool InputGiven = false;
    bool OutputGiven = false;
    bool Descending = false;
    bool DropDuplicates = false;
    std::string OutputFileName;
};

// Reads the switches, collects, sorts and writes the lines, and ends the program:
// exit code 0, 99 when it refuses its input or output, 1 on a platform failure.
[[noreturn]] void RunFilter(const platform::ParameterList& parameters);

// The program's own refusal: one message line on standard output, exit code 99.
[[noreturn]] void Refuse(std::string_view message);

} // namespace quorle
