#include "platform/host/life/end_signals.h"
#include "platform/host/life/run_record.h"

#include <csignal>
#include <unistd.h>

#include "platform/core_entries.h"
#include "platform/host/links/hang_up.h"
#include "platform/host/links/open_link.h"
#include "platform/host/pc/machine.h"
#include "platform/host/terminal/local_keyboard.h"
#include "platform/host/terminal/terminal.h"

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

void TakeEndRequest(bool withCtrlBreak)
{
    switch (PendingEndRequest(withCtrlBreak)) {
    case EndRequest::None:
        return;
    case EndRequest::CtrlBreak:
        EndOnCtrlBreak();
        return;
    case EndRequest::HangUp:
        RecordEndReason("SIGHUP");
        EndOnHangUp();
        return;
    case EndRequest::Terminate:
        RecordEndReason("SIGTERM");
        EndOnRequest(ExitTerminated);
        return;
    case EndRequest::Quit:
        RecordEndReason("SIGQUIT");
        EndOnRequest(ExitQuit);
        return;
    }
}
