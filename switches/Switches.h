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

// The help a parameter list asks for. "Bare" forms are written without a sign.
enum class HelpRequest {
    NoHelp,
    HelpWord,
    ShortHelp,
    LongHelp,
    BareHelpWord,
    BareShortHelp,
    BareLongHelp,
    NoParameters,
};

// The number of the first parameter carrying the letter, counting from 1; 0 if none.
int FindSwitch(const ParameterList& parameters, char letter);

// The text after the sign and letter of parameter `index`; empty for index 0.
std::string SwitchValue(const ParameterList& parameters, int index);

// The help asked for by the first parameter in a help form; NoParameters when the
// program is given none.
HelpRequest ClassifyHelpRequest(const ParameterList& parameters);

// Whether a file-name part may be written: not empty, and none of \ / : , ; * ? " < > |.
bool IsPlainFileName(std::string_view name);

} // namespace switches
