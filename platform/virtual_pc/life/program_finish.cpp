// The end of the program: the end actions, latest registered first, then
// the standard output that waited, then the exit.
#include <cstdio>

#include "platform/file_codes.h"
#include "platform/virtual_pc/life/program.h"
#include "platform/virtual_pc/life/run_record.h"
#include "platform/virtual_pc/os/host_files.h"
#include "platform/virtual_pc/os/process.h"
#include "platform/virtual_pc/os/sysop_console.h"

namespace {

std::vector<std::function<void()>> exitActions;
std::string pendingStandardOutput;
std::function<void(uint8_t)> replacedFinish;

} // namespace

void AtProgramEnd(std::function<void()> action) { exitActions.push_back(std::move(action)); }

void HoldStandardOutput(const uint8_t* bytes, uint16_t count)
{
    pendingStandardOutput.append(reinterpret_cast<const char*>(bytes), count);
}

void ReplaceProgramFinish(std::function<void(uint8_t)> finish) { replacedFinish = std::move(finish); }

void FinishProgram(uint8_t exitCode)
{
    if (replacedFinish)
        replacedFinish(exitCode);
    SysopScreenUpdate();
    const bool screenShown = SysopScreenShowing();
    std::vector<std::function<void()>> actions;
    actions.swap(exitActions);
    for (auto action = actions.rbegin(); action != actions.rend(); ++action)
        (*action)();
    std::string text;
    text.swap(pendingStandardOutput);
    WriteHeldOutput(text, screenShown);
    // A run-time "path not found" names a DOS path; the sysop needs the
    // directory that was missing and the setting that maps its drive.
    const std::string missing = MissingPathNote();
    if (exitCode == DosError::PathNotFound && !missing.empty())
        SysopLine("vellamore: %s\n", missing.c_str());
    WriteRunLog(exitCode);
    for (const std::string& note : NotesForSysop())
        SysopLine("vellamore: %s\n", note.c_str());
    ExitNow(exitCode);
}
