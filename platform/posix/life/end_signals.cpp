#include "platform/posix/life/end_signals.h"

#include <csignal>
#include <unistd.h>

#include "platform/virtual_pc/os/line_signals.h"
#include "platform/virtual_pc/links/open_link.h"
#include "platform/virtual_pc/pc/machine.h"
#include "platform/posix/terminal/local_keyboard.h"
#include "platform/posix/terminal/terminal.h"

namespace {

volatile sig_atomic_t requestedSignal = 0;

constexpr int RequestSignals[] = {SIGTERM, SIGQUIT};
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void NoteRequest(int signal) { requestedSignal = signal; }

void GiveBackAndReraise(int signal)
{
    TerminalRestore();
    RestoreLineTerminals();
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

EndRequest PendingEndRequest(bool withCtrlBreak)
{
    switch (requestedSignal) {
    case SIGTERM:
        return EndRequest::Terminate;
    case SIGQUIT:
        return EndRequest::Quit;
    }
    if (HangUpSignalled() && !MachineHasLinks())
        return EndRequest::HangUp;
    if (withCtrlBreak && KeyboardBreakPending())
        return EndRequest::CtrlBreak;
    return EndRequest::None;
}

const char* EndRequestReason(EndRequest request)
{
    switch (request) {
    case EndRequest::HangUp:
        return "SIGHUP";
    case EndRequest::Terminate:
        return "SIGTERM";
    case EndRequest::Quit:
        return "SIGQUIT";
    default:
        return nullptr;
    }
}
