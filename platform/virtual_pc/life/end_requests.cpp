/*
 * Turns a waiting end request into the matching end of the core. The reason is recorded before the
 * core is called, because the run log's line is built from it at the program's finish.
 */
#include "platform/virtual_pc/life/end_requests.h"

#include "platform/core_entries.h"
#include "platform/virtual_pc/life/run_record.h"
#include "platform/virtual_pc/os/sysop_console.h"

void TakeEndRequest(bool withCtrlBreak)
{
    const EndRequest request = PendingEndRequest(withCtrlBreak);
    if (const char* reason = EndRequestReason(request))
        RecordEndReason(reason);
    switch (request) {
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
