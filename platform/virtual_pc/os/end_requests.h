#pragma once
// The ends that the operating system asks for from outside the main flow:
// a Ctrl-Break the core cannot take, a hang-up of the sysop's session (a
// closed console), a request to terminate or quit (SIGTERM, SIGQUIT). The
// system only notes them; the main flow takes them at its safe points
// (life/end_requests.h). Each system room defines PendingEndRequest.
#include <cstdint>

enum class EndRequest : uint8_t { None, CtrlBreak, HangUp, Terminate, Quit };

// The exit codes of the ends asked for: the shell's 128 + signal number,
// which a BBS or a service manager reads as "ended by that signal".
constexpr uint8_t ExitTerminated = 128 + 15; // SIGTERM
constexpr uint8_t ExitQuit = 128 + 3;        // SIGQUIT

// The request waiting to be taken (a Ctrl-Break only `withCtrlBreak`,
// where the core cannot take it: a listening link's wait).
EndRequest PendingEndRequest(bool withCtrlBreak = false);

// What the run log gives as the reason of an end the system asked for (the
// signal's name), or null where the exit code tells it all.
const char* EndRequestReason(EndRequest request);
