// The POSIX system's part of the end: the held standard output written, the
// exit (or the tests' trap in its place).
#include <cstdio>
#include <unistd.h>

#include "platform/posix/life/message_copy.h"
#include "platform/posix/life/test_hooks.h"
#include "platform/virtual_pc/os/process.h"
#include "platform/virtual_pc/settings/settings.h"

namespace {

HostExitTrap exitTrap;

} // namespace

void HostSetExitTrap(HostExitTrap trap) { exitTrap = std::move(trap); }

void WriteHeldOutput(const std::string& text, bool screenShown)
{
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

void ExitNow(uint8_t exitCode)
{
    if (exitTrap)
        exitTrap(exitCode);
    std::fflush(nullptr);
    _exit(exitCode);
}
