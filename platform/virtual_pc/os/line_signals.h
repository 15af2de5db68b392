#pragma once
// Signals that concern the caller's line. SIGHUP means the caller's side of
// the session is gone: every link then reads as a carrier drop. SIGPIPE is
// ignored so that a write to a closed line reports EPIPE instead of ending
// the door.

void InstallLineSignalHandlers();
bool HangUpSignalled();
// Forgets a hang-up that was signalled.
void ForgetHangUp();
