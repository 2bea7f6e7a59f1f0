// The filter run: the switches, the input, the order and the output, in that order.
#include "quorle/FilterRun.h"

#include "quorle/LineOrder.h"
#include "quorle/LineReaders.h"
#include "quorle/Parallel.h"
#include "quorle/ResultWriter.h"
#include "quorle/Texts.h"
#include "switches/Switches.h"

#include <string>

namespace quorle {
namespace {

// The state of one run, as the switches give it.
struct RunSwitches {
    bool InputGiven = false;
    bool OutputGiven = false;
    bool Descending = false;
    bool DropDuplicates = false;
    std::string InputFileName;
    std::string OutputFileName;
};

// The switch set: every switch the program knows, each looked up once. The first
// parameter that carries a letter gives its value; a switch without one gives "".
RunSwitches ReadSwitches(const platform::ParameterList& parameters) {
    using switches::FindSwitch;
    using switches::SwitchValue;
    RunSwitches run;
    const int input = FindSwitch(parameters, 'I');
    run.InputGiven = input != 0;
    run.InputFileName = SwitchValue(parameters, input);
    const int output = FindSwitch(parameters, 'O');
    run.OutputGiven = output != 0;
    run.OutputFileName = SwitchValue(parameters, output);
    run.Descending = FindSwitch(parameters, 'R') != 0;
    run.DropDuplicates = FindSwitch(parameters, 'D') != 0;
    return run;
}

// The program's own refusal: one message line on standard output, exit code 99.
// `name`, a name the user gave, stands before the program's own text.
[[noreturn]] void Refuse(std::string_view ownText, std::string_view name = {}) {
    platform::Output& out = platform::StandardOutput();
    platform::WriteText(out, name);
    platform::WriteOwnLine(out, ownText);
    platform::ExitProgram(99);
}

// Fills the list from the input file or from standard input, refusing a missing or
// empty input file.
void CollectInput(const RunSwitches& run, LineList& list, platform::Workers& workers) {
    if (!run.InputGiven) {
        ReadStandardInputLines(list, workers); // always at least one line
        return;
    }
    if (!platform::FileExists(run.InputFileName))
        Refuse(texts::kInputNotFound);
    LoadInputFile(list, run.InputFileName, workers);
    if (list.lines.empty())
        Refuse(texts::kIsEmptyFile, " " + run.InputFileName);
}

} // namespace

void RunFilter(const platform::ParameterList& parameters) {
    const RunSwitches run = ReadSwitches(parameters);
    // Only the name itself is tested; the directory part may hold anything.
    if (run.OutputGiven && !switches::IsPlainFileName(platform::FileNamePart(run.OutputFileName)))
        Refuse(texts::kCannotWriteOutput);

    PhaseTimes times;
    // Every parallel step of the run shares these threads, started as first needed.
    platform::Workers workers(platform::CoreCount() - 1);
    LineList list;
    CollectInput(run, list, workers);
    Mark(&times, "input");
    const unsigned threads = DefaultThreads(list.lines.size());
    SortLines(list, threads, &workers, &times);

    // Opened only now, so the input may be the output: the file is sorted in place.
    platform::OutputFile file;
    if (run.OutputGiven)
        file = platform::OpenOutputFile(run.OutputFileName, ResultSizeBound(list));
    platform::Output& sink = run.OutputGiven ? *file : platform::StandardOutput();
    // Sorted lines lie all over the text, so the output is put together on all cores.
    FormatResult(
        list, run.Descending, run.DropDuplicates, threads,
        [&sink](std::string_view lines) { platform::WriteText(sink, lines); }, &workers);
    Mark(&times, "output");
    // The list, the run's largest memory, is left to the exit, which takes it back
    // whole once the threads are gone: freed here it would cost a few milliseconds
    // on a large input. The replacement's data has gone to the disk while written,
    // so its sync waits little for it.
    if (run.OutputGiven)
        platform::CloseOutputFile(std::move(file));
    Mark(&times, "close");
    platform::ExitProgram(0);
}

} // namespace quorle
