#pragma once
// Signals that end the program on the host, and the terminals given back
// when one does.
//
// SIGTERM and SIGQUIT ask the program to end; so does SIGHUP when no line
// to a caller is attached (with a line, SIGHUP is that line's carrier drop,
// see links/hang_up.h). The handler only notes the request: the main
// flow takes it at its next wait or key read, where the program ends
// through the shut-down like every other end, so the caller gets the colour
// reset, the port is closed and the terminal given back. A request that
// comes while the shut-down runs is not taken (the end is under way), and
// the give-back has no wait, so a request during it is taken after it.
//
// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT end the program at once: the
// handler puts every terminal the program changed back and re-raises.
#include <stdint.h>

enum class EndRequest : uint8_t { None, CtrlBreak, HangUp, Terminate, Quit };

// The exit codes of the ends by signal: the shell's 128 + signal number,
// which a BBS or a service manager reads as "ended by that signal".
constexpr uint8_t ExitTerminated = 128 + 15; // SIGTERM
constexpr uint8_t ExitQuit = 128 + 3;        // SIGQUIT

void InstallEndSignalHandlers();

// The request waiting to be taken (SIGHUP counts only without a caller's
// line; a Ctrl-Break only `withCtrlBreak`, where the core cannot take it).
EndRequest PendingEndRequest(bool withCtrlBreak = false);
// At a safe point of the main flow: ends the program through the core's
// end (platform/process.h) if a request waits.
void TakeEndRequest(bool withCtrlBreak = false);
