#include "platform/windows/console/control_events.h"

#include <atomic>

namespace {

std::atomic<bool> breakPending{false};
std::atomic<bool> closeRequested{false};
HANDLE controlEvent = nullptr;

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
        SetEvent(ControlEvent());
        // The main flow ends the process; returning would end it at once.
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

HANDLE ControlEvent()
{
    // Auto-reset: an event wakes one wait, then the flags say what it was,
    // so a Ctrl-Break the core has not taken yet does not wake every wait.
    if (controlEvent == nullptr)
        controlEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return controlEvent;
}

void InstallConsoleControlHandler()
{
    ControlEvent();
    SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

bool BreakPending() { return breakPending; }

bool TakeBreak() { return breakPending.exchange(false); }

void NoteBreak()
{
    breakPending = true;
    SetEvent(ControlEvent());
}

bool CloseRequested() { return closeRequested; }
