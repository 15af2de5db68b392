#pragma once
// The ends that the console's control events ask for (console/control_events.h),
// taken at the safe points of the main flow. A close ends the program as a
// hang-up of the sysop's session does on Linux.
#include <cstdint>

enum class EndRequest : uint8_t { None, CtrlBreak, Close };

// The request waiting to be taken; a Ctrl-Break only `withCtrlBreak`,
// where the core cannot take it (a listening link's wait).
EndRequest PendingEndRequest(bool withCtrlBreak = false);
// At a safe point of the main flow: ends the program through the core's
// end (platform/core_entries.h) if a request waits.
void TakeEndRequest(bool withCtrlBreak = false);
