#pragma once
// Signals that end the program on a POSIX system (the requests of
// os/end_requests.h), and the terminals given back when one does.
//
// SIGTERM and SIGQUIT ask the program to end; so does SIGHUP when no line
// to a caller is attached (with a line, SIGHUP is that line's carrier drop,
// see os/line_signals.h). The handler only notes the request: the main
// flow takes it at its next wait or key read, where the program ends
// through the shut-down like every other end, so the caller gets the colour
// reset, the port is closed and the terminal given back. A request that
// comes while the shut-down runs is not taken (the end is under way), and
// the give-back has no wait, so a request during it is taken after it.
//
// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT end the program at once: the
// handler puts every terminal the program changed back and re-raises.
// PendingEndRequest counts SIGHUP only without a caller's line.
#include "platform/virtual_pc/life/end_requests.h"

void InstallEndSignalHandlers();
