// The end of the Windows program: the end actions, latest registered first,
// then the standard output that waited, then the exit.

#include <cstdio>

#include "platform/windows/api/windows_api.h"
#include "platform/file_codes.h"
#include "platform/host/life/run_record.h"
#include "platform/host/life/settings.h"
#include "platform/windows/console/console_view.h"
#include "platform/windows/drives/dos_names.h"
#include "platform/windows/life/message_copy.h"
#include "platform/windows/life/windows_life.h"

namespace {

std::vector<std::function<void()>> exitActions;
std::string pendingStandardOutput;

void WritePendingStandardOutput(bool screenShown)
{
    // Standard output belongs to the caller when a line runs on it.
    const HANDLE output = GetStdHandle(StdioLinkConfigured() ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    std::size_t written = 0;
    while (written < pendingStandardOutput.size()) {
        DWORD put = 0;
        if (!WriteFile(output, pendingStandardOutput.data() + written,
                       static_cast<DWORD>(pendingStandardOutput.size() - written), &put, nullptr) ||
            put == 0)
            break;
        written += put;
    }
    WindowsCopyReport(pendingStandardOutput, output, screenShown);
    pendingStandardOutput.clear();
}

} // namespace

void WindowsAtExit(std::function<void()> action) { exitActions.push_back(std::move(action)); }

void WindowsHoldStandardOutput(const uint8_t* bytes, uint16_t count)
{
    pendingStandardOutput.append(reinterpret_cast<const char*>(bytes), count);
}

void WindowsEnd(uint8_t exitCode)
{
    ConsoleViewUpdate();
    const bool screenShown = ConsoleViewShowing();
    std::vector<std::function<void()>> actions;
    actions.swap(exitActions);
    for (auto action = actions.rbegin(); action != actions.rend(); ++action)
        (*action)();
    WritePendingStandardOutput(screenShown);
    // A run-time "path not found" names a DOS path; the sysop needs the
    // Windows directory that was missing and the setting that maps its drive.
    const std::string missing = MissingPathNote();
    if (exitCode == DosError::PathNotFound && !missing.empty())
        std::fprintf(stderr, "vellamore: %s\n", missing.c_str());
    WriteRunLog(exitCode);
    for (const std::string& note : NotesForSysop())
        std::fprintf(stderr, "vellamore: %s\n", note.c_str());
    std::fflush(nullptr);
    ::ExitProcess(static_cast<UINT>(exitCode));
}
