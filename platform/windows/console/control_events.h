#pragma once
// The console's control events. Ctrl-C and Ctrl-Break are the sysop's
// Ctrl-Break; closing the console window, logging off and shutting down
// ask the program to end (life/end_requests.cpp takes them).
//
// Windows runs the handler on a thread of its own: it only notes the event
// and sets ControlEvent(), and the main flow takes it at its next wait or
// key read, where the program ends through the shut-down like every other
// end. After a close Windows ends the process once the handler returns, so
// the handler waits there for the main flow's end.
#include "platform/windows/api/windows_api.h"

void InstallConsoleControlHandler();
// Set when a control event comes; every wait of the program watches it.
HANDLE ControlEvent();

// A Ctrl-Break waits to be taken (the core takes it as its own).
bool BreakPending();
bool TakeBreak();
void NoteBreak();
// The console was closed, or the session or the system ends.
bool CloseRequested();
