// The DOS program's stack high water: every shared case run in DOSBox with
// the measuring build, the three deepest runs reported with the depth of
// the program's stack and of the serial interrupt's stack. Not a timing
// benchmark: it prints a table (tools/run-benchmarks.sh runs it).
#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

#include "tests/support/door_cases.h"
#include "tests/support/dosbox_run.h"

namespace {

struct Measured {
    std::string name;
    int stack = -1;
    int interruptStack = -1;
};

Measured Measure(const DoorCase& c)
{
    BbsTree tree;
    WriteCase(c, tree);
    std::unique_ptr<ScriptedCaller> caller;
    DosboxRun run = DosboxRunOf(c, tree);
    run.program = VELLAMORE_DOS_PROBE;
    run.measureStack = true;
    if (c.caller) {
        caller = ScriptedCaller::WaitingForTheDoor(c.script);
        const std::string setting = caller->Setting();
        run.callerPort = std::stoi(setting.substr(setting.rfind(':') + 1));
    }
    const DosboxResult result = RunInDosbox(run);
    if (caller)
        caller->Finish();
    return Measured{c.name, result.stackUsed, result.interruptStackUsed};
}

} // namespace

int main()
{
    std::vector<std::future<Measured>> runs;
    for (const DoorCase& c : SharedDoorCases())
        runs.push_back(std::async(std::launch::async, [c] { return Measure(c); }));
    std::vector<Measured> measured;
    for (auto& run : runs)
        measured.push_back(run.get());
    std::sort(measured.begin(), measured.end(), [](const Measured& a, const Measured& b) { return a.stack > b.stack; });
    std::printf("VELLAMOR.COM stack high water (bytes), deepest runs first:\n");
    std::printf("  %-34s %8s %16s\n", "case", "program", "serial interrupt");
    for (const Measured& m : measured)
        std::printf("  %-34s %8d %16d\n", m.name.c_str(), m.stack, m.interruptStack);
    const bool allMeasured = std::all_of(measured.begin(), measured.end(), [](const Measured& m) { return m.stack >= 0; });
    return allMeasured ? 0 : 1;
}
