// quorle: sorts lines of text, case ignored, in the user's locale.
#include "platform/Platform.h"
#include "quorle/FilterRun.h"
#include "quorle/HelpFront.h"
#include "switches/Switches.h"

int main(int argc, char** argv) {
    platform::StartProgram();
    const platform::ParameterList parameters = platform::ProgramParameters(argc, argv);
    switch (switches::HelpRequest request = switches::ClassifyHelpRequest(parameters)) {
    case switches::HelpRequest::NoHelp:
    case switches::HelpRequest::NoParameters:
        quorle::RunFilter(parameters);
    default:
        quorle::ShowHelp(request, parameters[0]);
    }
}
