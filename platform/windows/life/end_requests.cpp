#include "platform/windows/life/end_requests.h"

#include <atomic>

#include "platform/core_entries.h"

namespace {

std::atomic<bool> breakPending{false};
std::atomic<bool> closeRequested{false};
HANDLE requestEvent = nullptr;

BOOL WINAPI OnControlEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        NoteBreak();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        closeRequested = true;
        SetEvent(EndRequestEvent());
        // The main flow ends the process; returning would end it at once.
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

HANDLE EndRequestEvent()
{
    // Auto-reset: an event wakes one wait, then the flags say what it was,
    // so a Ctrl-Break the core has not taken yet does not wake every wait.
    if (requestEvent == nullptr)
        requestEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return requestEvent;
}

void InstallConsoleControlHandler()
{
    EndRequestEvent();
    SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

bool BreakPending() { return breakPending; }

bool TakeBreak()
{
    return breakPending.exchange(false);
}

void NoteBreak()
{
    breakPending = true;
    SetEvent(EndRequestEvent());
}

EndRequest PendingEndRequest(bool withCtrlBreak)
{
    if (closeRequested)
        return EndRequest::Close;
    if (withCtrlBreak && breakPending)
        return EndRequest::CtrlBreak;
    return EndRequest::None;
}

void TakeEndRequest(bool withCtrlBreak)
{
    switch (PendingEndRequest(withCtrlBreak)) {
    case EndRequest::None:
        return;
    case EndRequest::CtrlBreak:
        TakeBreak();
        EndOnCtrlBreak();
        return;
    case EndRequest::Close:
        EndOnHangUp();
        return;
    }
}
