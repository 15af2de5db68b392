// The ends that the console's control events ask for
// (console/control_events.h). A close ends the program as a hang-up of the
// sysop's session does on Linux.
#include "platform/virtual_pc/os/end_requests.h"

#include "platform/windows/console/control_events.h"

EndRequest PendingEndRequest(bool withCtrlBreak)
{
    if (CloseRequested())
        return EndRequest::HangUp;
    if (withCtrlBreak && BreakPending())
        return EndRequest::CtrlBreak;
    return EndRequest::None;
}

// A closed console's end is told by its exit code alone.
const char* EndRequestReason(EndRequest) { return nullptr; }
