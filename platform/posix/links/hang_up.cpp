/*
 * Turns SIGHUP into a flag that the links poll, and has SIGPIPE ignored for the whole process.
 */
#include "platform/virtual_pc/os/line_signals.h"

#include <csignal>

namespace {

volatile sig_atomic_t hangUpSignalled = 0;
bool installed = false;

void NoteHangUp(int) { hangUpSignalled = 1; }

} // namespace

void InstallLineSignalHandlers()
{
    if (installed)
        return;
    installed = true;
    struct sigaction hangUp{};
    hangUp.sa_handler = NoteHangUp;
    sigemptyset(&hangUp.sa_mask);
    // No SA_RESTART: a blocking accept or poll returns EINTR and sees the flag.
    hangUp.sa_flags = 0;
    sigaction(SIGHUP, &hangUp, nullptr);

    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // With the signal ignored, write to a broken pipe fails with EPIPE, which FdLink takes as the
    // caller being gone.
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool HangUpSignalled() { return hangUpSignalled != 0; }

void ForgetHangUp() { hangUpSignalled = 0; }
