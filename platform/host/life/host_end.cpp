// The end of the host program: the end actions, latest registered first,
// then the standard output that waited, then the exit.
#include <cstdio>
#include <unistd.h>

#include "platform/file_codes.h"
#include "platform/host/drives/dos_names.h"
#include "platform/host/life/host.h"
#include "platform/host/life/message_copy.h"
#include "platform/host/life/run_record.h"
#include "platform/host/life/settings.h"
#include "platform/host/life/test_hooks.h"
#include "platform/host/terminal/terminal_view.h"

namespace {

std::vector<std::function<void()>> exitActions;
HostExitTrap exitTrap;
std::string pendingStandardOutput;
std::function<void(uint8_t)> replacedEnd;

void WritePendingStandardOutput(bool screenShown)
{
    std::string text;
    text.swap(pendingStandardOutput);
    // Standard output belongs to the caller when a link runs on it.
    const int fd = StdioLinkConfigured() ? STDERR_FILENO : STDOUT_FILENO;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = write(fd, text.data() + written, text.size() - written);
        if (result <= 0)
            break;
        written += static_cast<size_t>(result);
    }
    HostCopyReport(text, fd, screenShown);
}

} // namespace

void HostAtExit(std::function<void()> action) { exitActions.push_back(std::move(action)); }

void HostSetExitTrap(HostExitTrap trap) { exitTrap = std::move(trap); }

void HostHoldStandardOutput(const uint8_t* bytes, uint16_t count)
{
    pendingStandardOutput.append(reinterpret_cast<const char*>(bytes), count);
}

void HostReplaceEnd(std::function<void(uint8_t)> end) { replacedEnd = std::move(end); }

void HostEnd(uint8_t exitCode)
{
    if (replacedEnd)
        replacedEnd(exitCode);
    TerminalViewUpdate();
    const bool screenShown = TerminalViewShowing();
    std::vector<std::function<void()>> actions;
    actions.swap(exitActions);
    for (auto action = actions.rbegin(); action != actions.rend(); ++action)
        (*action)();
    WritePendingStandardOutput(screenShown);
    // A run-time "path not found" names a DOS path; the sysop needs the host
    // directory that was missing and the setting that maps its drive.
    const std::string missing = MissingPathNote();
    if (exitCode == DosError::PathNotFound && !missing.empty())
        std::fprintf(stderr, "vellamore: %s\n", missing.c_str());
    WriteRunLog(exitCode);
    for (const std::string& note : NotesForSysop())
        std::fprintf(stderr, "vellamore: %s\n", note.c_str());
    if (exitTrap)
        exitTrap(exitCode);
    std::fflush(nullptr);
    _exit(exitCode);
}
