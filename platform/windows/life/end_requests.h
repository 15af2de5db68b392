#pragma once
// The console's control events, which end the program on Windows. Ctrl-C
// and Ctrl-Break are the sysop's Ctrl-Break; closing the console window,
// logging off and shutting down end the program as a hang-up of the
// sysop's session does on Linux.
//
// Windows runs the handler on a thread of its own: it only notes the event
// and sets EndRequestEvent(), and the main flow takes it at its next wait or
// key read, where the program ends through the shut-down like every other
// end. After a close Windows ends the process once the handler returns, so
// the handler waits there for the main flow's end.

#include <cstdint>

#include "platform/windows/windows_api.h"

enum class EndRequest : uint8_t { None, CtrlBreak, Close };

void InstallConsoleControlHandler();
// Set when a control event comes; every wait of the program watches it.
HANDLE EndRequestEvent();

// A Ctrl-Break waits to be taken (the core takes it as its own).
bool BreakPending();
bool TakeBreak();
void NoteBreak();

// The request waiting to be taken; a Ctrl-Break only `withCtrlBreak`,
// where the core cannot take it (a listening link's wait).
EndRequest PendingEndRequest(bool withCtrlBreak = false);
// At a safe point of the main flow: ends the program through the core's
// end (platform/core_entries.h) if a request waits.
void TakeEndRequest(bool withCtrlBreak = false);
