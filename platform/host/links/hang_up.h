#pragma once
// Signals that concern the caller's line. SIGHUP means the caller's side of
// the session is gone: every link then reads as a carrier drop. SIGPIPE is
// ignored so that a write to a closed line reports EPIPE instead of ending
// the door.
#include <termios.h>

void InstallLineSignalHandlers();
bool HangUpSignalled();

// The host's own waits outside the core (a listening link's accept, the
// keyboard's read) give way to an end of the program that waits to be
// taken. The host's start sets the two hooks (end_signals.h): whether an
// end waits, and taking it; a Ctrl-Break is taken by the host itself only
// where the core cannot take it (before the core runs).
enum class WaitingEnd { WithoutCtrlBreak, WithCtrlBreak };
using EndWaitingHook = bool (*)();
using TakeEndHook = void (*)(WaitingEnd kind);
void SetEndHooks(EndWaitingHook waiting, TakeEndHook take);
bool EndWaiting();
void TakeWaitingEnd(WaitingEnd kind);

// A terminal that a line changed (the stdio link's raw mode), put back by
// RestoreLineTerminals, which is safe in a signal handler.
void RememberLineTerminal(int fd, const termios& original);
void ForgetLineTerminal(int fd);
void RestoreLineTerminals();
