// The Windows system's part of the end: the held standard output written,
// the exit.

#include <cstdio>

#include "platform/windows/api/windows_api.h"
#include "platform/virtual_pc/os/process.h"
#include "platform/virtual_pc/settings/settings.h"
#include "platform/windows/life/message_copy.h"

void WriteHeldOutput(const std::string& text, bool screenShown)
{
    // Standard output belongs to the caller when a line runs on it.
    const HANDLE output = GetStdHandle(StdioLinkConfigured() ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    std::size_t written = 0;
    while (written < text.size()) {
        DWORD put = 0;
        if (!WriteFile(output, text.data() + written, static_cast<DWORD>(text.size() - written), &put, nullptr) ||
            put == 0)
            break;
        written += put;
    }
    WindowsCopyReport(text, output, screenShown);
}

void ExitNow(uint8_t exitCode)
{
    std::fflush(nullptr);
    // The end actions have run and the output is flushed: the process ends
    // here at once, as the Linux door's _exit does, with no library shut-down
    // after it. Under Wine that shut-down runs after the server already counts
    // the process as ended, and the server kills a process that is not gone
    // half a second later: on a busy machine the door then ended by SIGKILL
    // instead of with its exit code.
    ::TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    ::ExitProcess(static_cast<UINT>(exitCode));
}
