// What the Linux links take from signals has no signal on Windows: a
// hang-up shows on the line itself, and no terminal mode is changed by a
// line (the console is the local screen's).
#include "platform/virtual_pc/os/line_signals.h"

#include "platform/virtual_pc/links/open_link.h"
#include "platform/windows/links/running_thread.h"

void InstallLineSignalHandlers() {}

bool HangUpSignalled() { return false; }

void ForgetHangUp() {}

void RestoreLineTerminals() {}

// Windows delivers no signal to a thread; a console event runs a handler
// thread of its own.
void StartThreadWithoutSignals(std::function<void()> work) { StartRunningThread(std::move(work)); }
