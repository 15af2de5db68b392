#include "platform/host/end_signals.h"

#include <csignal>
#include <unistd.h>

#include "platform/host/links/line_signals.h"
#include "platform/host/pc/machine.h"
#include "platform/host/terminal/terminal.h"
#include "platform/process.h"

namespace {

volatile sig_atomic_t requestedSignal = 0;

constexpr int RequestSignals[] = {SIGTERM, SIGQUIT};
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

constexpr int MaxTerminals = 4;
struct SavedTerminal {
    volatile sig_atomic_t used;
    int fd;
    termios mode;
};
SavedTerminal savedTerminals[MaxTerminals];

void NoteRequest(int signal) { requestedSignal = signal; }

void GiveBackAndReraise(int signal)
{
    TerminalRestore();
    for (SavedTerminal& saved : savedTerminals)
        if (saved.used)
            tcsetattr(saved.fd, TCSANOW, &saved.mode);
    // SA_RESETHAND put the default action back: the signal now ends the process.
    raise(signal);
}

} // namespace

void InstallEndSignalHandlers()
{
    struct sigaction request{};
    request.sa_handler = NoteRequest;
    sigemptyset(&request.sa_mask);
    request.sa_flags = 0; // no SA_RESTART: a blocked read or sleep returns to take it
    for (int signal : RequestSignals)
        sigaction(signal, &request, nullptr);

    struct sigaction fatal{};
    fatal.sa_handler = GiveBackAndReraise;
    fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&fatal.sa_mask);
    for (int signal : FatalSignals)
        sigaction(signal, &fatal, nullptr);

    // SIGHUP is the line's; without a line it is one of ours, so its
    // handler is there from the start, not only once a link opens.
    InstallLineSignalHandlers();
}

EndRequest PendingEndRequest()
{
    switch (requestedSignal) {
    case SIGTERM:
        return EndRequest::Terminate;
    case SIGQUIT:
        return EndRequest::Quit;
    }
    if (HangUpSignalled() && !MachineHasLinks())
        return EndRequest::HangUp;
    return EndRequest::None;
}

void TakeEndRequest()
{
    const EndRequest request = PendingEndRequest();
    if (request != EndRequest::None)
        EndFor(request);
}

void EndFor(EndRequest request)
{
    switch (request) {
    case EndRequest::None:
        return;
    case EndRequest::CtrlBreak:
        EndOnCtrlBreak();
        return;
    case EndRequest::HangUp:
        EndOnHangUp();
        return;
    case EndRequest::Terminate:
        EndOnRequest(ExitTerminated);
        return;
    case EndRequest::Quit:
        EndOnRequest(ExitQuit);
        return;
    }
}

void RememberTerminalMode(int fd, const termios& original)
{
    for (SavedTerminal& saved : savedTerminals) {
        if (saved.used)
            continue;
        saved.fd = fd;
        saved.mode = original;
        saved.used = 1;
        return;
    }
}

void ForgetTerminalMode(int fd)
{
    for (SavedTerminal& saved : savedTerminals)
        if (saved.used && saved.fd == fd)
            saved.used = 0;
}
