#include "quorle/FilterRun.h"

#include "quorle/LineOrder.h"
#include "quorle/LineReaders.h"
#include "quorle/Messages.h"
#include "quorle/Parallel.h"
#include "switches/Switches.h"

namespace quorle {

using switches::FindSwitch;
using switches::SwitchValue;

void Refuse(std::string_view message) {
    platform::Output& out = platform::StandardOutput();
    platform::WriteLine(out, message);
    platform::ExitProgram(99);
}

void RunFilter(const platform::ParameterList& parameters) {
    RunSwitches run;
    run.InputGiven = FindSwitch(parameters, 'I') != 0;
    if (int output = FindSwitch(parameters, 'O'); output != 0) {
        run.OutputGiven = true;
        run.OutputFileName = SwitchValue(parameters, output);
        // Only the name itself is tested; the directory part may hold anything.
        if (!switches::IsPlainFileName(platform::FileNamePart(run.OutputFileName)))
            Refuse(messages::kCannotWriteOutput);
    }
    run.Descending = FindSwitch(parameters, 'R') != 0;
    run.DropDuplicates = FindSwitch(parameters, 'D') != 0;

    LineList list;
    if (run.InputGiven) {
        std::string inputName = SwitchValue(parameters, FindSwitch(parameters, 'I'));
        if (!platform::FileExists(inputName))
            Refuse(messages::kInputNotFound);
        LoadInputFile(list, inputName);
        if (list.lines.empty())
            Refuse(" " + inputName + std::string(messages::kIsEmptyFile));
    } else {
        ReadStandardInputLines(list); // always at least one line
    }

    SortLines(list);

    // Opened only now, so the input may be the output: the file is sorted in place.
    platform::OutputFile file;
    if (run.OutputGiven)
        file = platform::OpenOutputFile(run.OutputFileName, list.source, ResultSizeBound(list));
    platform::Output& sink = run.OutputGiven ? *file : platform::StandardOutput();
    if (platform::IsConsole(sink)) {
        auto EmitLine = [&sink](std::string_view line) { platform::WriteLine(sink, line); };
        EmitResult(list, run.Descending, run.DropDuplicates, EmitLine);
    } else {
        // The same bytes, made on all cores: sorted lines lie all over the text.
        FormatResult(list, run.Descending, run.DropDuplicates, DefaultThreads(list.lines.size()),
                     [&sink](std::string_view block) { platform::WriteText(sink, block); });
    }
    list = LineList();
    if (run.OutputGiven)
        platform::CloseOutputFile(std::move(file));
    platform::ExitProgram(0);
}

} // namespace quorle
