#include "platform/virtual_pc/life/end_requests.h"

#include "platform/core_entries.h"
#include "platform/virtual_pc/os/sysop_console.h"

void TakeEndRequest(bool withCtrlBreak)
{
    switch (PendingEndRequest(withCtrlBreak)) {
    case EndRequest::None:
        return;
    case EndRequest::CtrlBreak:
        KeyboardTakeBreak();
        EndOnCtrlBreak();
        return;
    case EndRequest::HangUp:
        EndOnHangUp();
        return;
    case EndRequest::Terminate:
        EndOnRequest(ExitTerminated);
        return;
    case EndRequest::Quit:
        EndOnRequest(ExitQuit);
        return;
    }
}
