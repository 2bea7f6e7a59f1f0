// The switch scanner: stateless questions about the program's parameter list.
//
// A switch is a parameter whose first two bytes are a sign ("/", "-" or "+") and a
// letter, case ignored; the rest of the parameter is its value. The switches the
// program knows (I, O, R, D) are read in one place, ReadSwitches in
// quorle/FilterRun.cpp; the help forms are classified here.
#pragma once

#include "platform/Platform.h"

#include <string>
#include <string_view>

namespace switches {

using platform::ParameterList;

enum class HelpRequest {
    NoHelp = 0,
    HelpWord = 1,
    ShortHelp = 2,
    LongHelp = 3,
    BareHelpWord = 6,
    BareShortHelp = 7,
    BareLongHelp = 8,
    NoParameters = 9,
};

// The number of the first parameter carrying the letter, counting from 1; 0 if none.
int FindSwitch(const ParameterList& parameters, char letter);

// The text after the sign and letter of parameter `index`; empty for index 0.
std::string SwitchValue(const ParameterList& parameters, int index);

HelpRequest ClassifyHelpRequest(const ParameterList& parameters);

// Whether a file-name part may be written: not empty, and none of \ / : , ; * ? " < > |.
bool IsPlainFileName(std::string_view name);

} // namespace switches
