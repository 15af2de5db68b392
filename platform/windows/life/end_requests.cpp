#include "platform/windows/life/end_requests.h"

#include "platform/core_entries.h"
#include "platform/windows/console/control_events.h"

EndRequest PendingEndRequest(bool withCtrlBreak)
{
    if (CloseRequested())
        return EndRequest::Close;
    if (withCtrlBreak && BreakPending())
        return EndRequest::CtrlBreak;
    return EndRequest::None;
}

void TakeEndRequest(bool withCtrlBreak)
{
    switch (PendingEndRequest(withCtrlBreak)) {
    case EndRequest::None:
        return;
    case EndRequest::CtrlBreak:
        TakeBreak();
        EndOnCtrlBreak();
        return;
    case EndRequest::Close:
        EndOnHangUp();
        return;
    }
}
