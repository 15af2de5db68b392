#include "platform/host/links/line_signals.h"

#include <csignal>

namespace {

volatile sig_atomic_t hangUpSignalled = 0;
bool installed = false;
EndWaitingHook endWaiting = nullptr;
TakeEndHook takeEnd = nullptr;

constexpr int MaxLineTerminals = 4;
struct LineTerminal {
    volatile sig_atomic_t used;
    int fd;
    termios mode;
};
LineTerminal lineTerminals[MaxLineTerminals];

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
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool HangUpSignalled() { return hangUpSignalled != 0; }

// A test hook, declared in platform/host/test_hooks.h.
void ClearHangUpSignal() { hangUpSignalled = 0; }

void SetEndHooks(EndWaitingHook waiting, TakeEndHook take)
{
    endWaiting = waiting;
    takeEnd = take;
}

bool EndWaiting() { return endWaiting != nullptr && endWaiting(); }

void TakeWaitingEnd(WaitingEnd kind)
{
    if (takeEnd != nullptr)
        takeEnd(kind);
}

void RememberLineTerminal(int fd, const termios& original)
{
    for (LineTerminal& terminal : lineTerminals) {
        if (terminal.used)
            continue;
        terminal.fd = fd;
        terminal.mode = original;
        terminal.used = 1;
        return;
    }
}

void ForgetLineTerminal(int fd)
{
    for (LineTerminal& terminal : lineTerminals)
        if (terminal.used && terminal.fd == fd)
            terminal.used = 0;
}

void RestoreLineTerminals()
{
    for (LineTerminal& terminal : lineTerminals)
        if (terminal.used)
            tcsetattr(terminal.fd, TCSANOW, &terminal.mode);
}
