// The help screen, line by line, brief or detailed, and the program's base name.
#include "quorle/HelpFront.h"

#include "platform/Platform.h"
#include "quorle/Texts.h"
#include "quorle/Version.h"

namespace quorle {
namespace {

constexpr std::string_view kExpectedExecutable = "quorle.exe";
// Where executables carry no extension, the installed name is original too.
constexpr std::string_view kProgramStem = "quorle";

bool IsDetailed(switches::HelpRequest request) {
    return request == switches::HelpRequest::LongHelp ||
           request == switches::HelpRequest::BareLongHelp;
}

} // namespace

// Cuts at the last dot only: "my.tool.exe" gives "my.tool". Without a dot, rfind returns npos and
// substr keeps the whole name.
std::string ProgramBaseName(std::string_view executableFileName) {
    std::size_t dot = executableFileName.rfind('.');
    return std::string(executableFileName.substr(0, dot));
}

// Writes the whole screen in order, then ends the process with exit code 0. The brief and the
// detailed form share one sequence, in which `detailedLine` does nothing for the brief one.
void ShowHelp(switches::HelpRequest request, std::string_view programPath) {
    using namespace texts;
    const bool detailed = IsDetailed(request);
    const std::string_view executable = platform::FileNamePart(programPath);
    const std::string base = ProgramBaseName(executable);
    platform::Output& out = platform::StandardOutput();
    // The program's own texts, and beside them the executable's name, which is the
    // user's, in the user's code set.
    auto line = [&out](std::string_view text) { platform::WriteOwnLine(out, text); };
    auto detailedLine = [&](std::string_view text) {
        if (detailed)
            line(text);
    };
    // The base name goes out without a line end, so kUsage completes the same line. A renamed
    // program thus shows the name it was started by.
    auto usage = [&] {
        platform::WriteText(out, base);
        line(kUsage);
    };

    line("");
    line(kTitle);
    line("");
    usage();
    if (!detailed) {
        line("");
        line(kMoreHelp);
    }
    detailedLine("");
    detailedLine(kBriefHelp);
    detailedLine(kOtherSigns);
    detailedLine(std::string(kManualBefore) + std::string(kManualFileName) +
                 std::string(kManualAfter));
    detailedLine("");
    line(kInputSwitch);
    detailedLine("");
    line(kOutputSwitch);
    detailedLine(kOutputUnnamed);
    detailedLine(kOutputDefault);
    detailedLine(kOverwriteWarning);
    detailedLine("");
    line(kReverseSwitch);
    detailedLine("");
    line(kDuplicateSwitch);
    detailedLine("");
    // The detailed screen is long, so the usage line is repeated below the switches.
    if (detailed)
        usage();
    line("");
    line(std::string(kBanner) + std::string(kVersionLabel) + std::string(kVersionText));
    // Lower-casing makes "QUORLE.EXE" count as the expected name. The notice appears only if the
    // name matches neither "quorle.exe" nor the stem with this platform's suffix; with an empty
    // suffix, plain "quorle" passes too.
    const std::string lowered = platform::LowerCase(executable);
    const std::string native =
        std::string(kProgramStem) + std::string(platform::ExecutableSuffix());
    if (lowered != platform::LowerCase(kExpectedExecutable) && lowered != native) {
        platform::WriteOwnText(out, kRenamedBefore);
        // The three writes form one line; the name keeps the case it was typed in, not the lowered
        // copy.
        platform::WriteText(out, executable);
        line(kRenamedAfter);
    }
    line(kRights);
    platform::ExitProgram(0);
}

} // namespace quorle
