// The switch scanner's questions: finding a switch and its value, the help forms,
// and the test of an output file name.
#include "switches/Switches.h"

namespace switches {
namespace {

bool IsSign(char c) {
    return c == '/' || c == '-' || c == '+';
}

bool IsSwitchForm(std::string_view parameter, std::string_view form) {
    return parameter.size() == form.size() + 1 && IsSign(parameter[0]) &&
           parameter.substr(1) == form;
}

HelpRequest HelpFormOf(std::string_view parameter) {
    if (parameter.size() >= 3 && IsSign(parameter[0]) && parameter.substr(1, 2) == "??")
        return HelpRequest::LongHelp;
    if (IsSwitchForm(parameter, "?"))
        return HelpRequest::ShortHelp;
    // Lower-casing keeps a text's byte length, so only a parameter of the help word's
    // length, with or without its sign, can be it; the others are not lower-cased,
    // which in a legacy code set would open a converter.
    constexpr std::string_view kHelpWord = "help";
    const bool helpLength =
        parameter.size() == kHelpWord.size() || parameter.size() == kHelpWord.size() + 1;
    const std::string lower = helpLength ? platform::LowerCase(parameter) : std::string();
    if (IsSwitchForm(lower, kHelpWord))
        return HelpRequest::HelpWord;
    if (parameter.substr(0, 2) == "??")
        return HelpRequest::BareLongHelp;
    if (parameter == "?")
        return HelpRequest::BareShortHelp;
    if (lower == kHelpWord)
        return HelpRequest::BareHelpWord;
    return HelpRequest::NoHelp;
}

} // namespace

int FindSwitch(const ParameterList& parameters, char letter) {
    for (std::size_t index = 1; index < parameters.size(); ++index) {
        std::string_view head = std::string_view(parameters[index]).substr(0, 2);
        for (char sign : {'/', '-', '+'}) {
            const char form[2] = {sign, letter};
            if (platform::SameTextIgnoreCase(head, std::string_view(form, 2)))
                return int(index);
        }
    }
    return 0;
}

std::string SwitchValue(const ParameterList& parameters, int index) {
    if (index <= 0 || std::size_t(index) >= parameters.size())
        return {};
    const std::string& parameter = parameters[std::size_t(index)];
    return parameter.size() <= 2 ? std::string() : parameter.substr(2);
}

HelpRequest ClassifyHelpRequest(const ParameterList& parameters) {
    if (parameters.size() <= 1)
        return HelpRequest::NoParameters;
    for (std::size_t index = 1; index < parameters.size(); ++index)
        if (HelpRequest request = HelpFormOf(parameters[index]); request != HelpRequest::NoHelp)
            return request;
    return HelpRequest::NoHelp;
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty())
        return false;
    constexpr std::string_view forbidden = "\\/:,;*?\"<>|";
    for (std::size_t i = 0; i < name.size();) {
        std::size_t length = platform::CharacterLength(name, i);
        if (length == 1 && forbidden.find(name[i]) != std::string_view::npos)
            return false;
        i += length;
    }
    return true;
}

} // namespace switches
