#pragma once
// What the lines take from the system's signals. On POSIX, SIGHUP means the
// caller's side of the session is gone: every link then reads as a carrier
// drop; SIGPIPE is ignored so that a write to a closed line reports EPIPE
// instead of ending the door. A system without such signals sees a hang-up
// on the line itself and has none to install.
#include <functional>

void InstallLineSignalHandlers();
bool HangUpSignalled();
// Forgets a hang-up that was signalled.
void ForgetHangUp();

// Runs `work` in a thread of its own, left to finish by itself, that no
// signal is delivered to: the signals that end a wait stay with the main
// flow, which does the waiting.
void StartThreadWithoutSignals(std::function<void()> work);
