// quorle: sorts lines of text, case ignored, in the user's locale.
#include "platform/Platform.h"
#include "quorle/FilterRun.h"
#include "quorle/HelpFront.h"
#include "switches/Switches.h"

// Both paths end the program; neither returns here.
int main(int argc, char** argv) {
    platform::StartProgram();
    const platform::ParameterList parameters = platform::ProgramParameters(argc, argv);
    const switches::HelpRequest request = switches::ClassifyHelpRequest(parameters);
    if (request == switches::HelpRequest::NoHelp || request == switches::HelpRequest::NoParameters)
        quorle::RunFilter(parameters);
    else
        quorle::ShowHelp(request, platform::ProgramPath());
}
