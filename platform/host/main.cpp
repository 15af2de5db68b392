#include <string>
#include <vector>

#include "door/door_program.h"
#include "platform/host/end_signals.h"
#include "platform/host/host.h"
#include "runtime/program_end.h"

namespace {

// A Ctrl-Break or a signal taken by the host ends the door as its other
// ends do, through the shut-down; once the shut-down runs, the end under
// way is the one that counts.
void EndOnRequest(EndRequest request)
{
    if (ShutdownRunning())
        return;
    switch (request) {
    case EndRequest::None:
        return;
    case EndRequest::CtrlBreak:
        EndProgram(ExitCtrlBreak);
    case EndRequest::HangUp:
        EndProgram(ExitNormal);
    case EndRequest::Terminate:
        EndProgram(ExitTerminated);
    case EndRequest::Quit:
        EndProgram(ExitQuit);
    }
}

} // namespace

int main(int argc, char** argv)
{
    SetEndRoutine(EndOnRequest);
    HostStart(std::vector<std::string>(argv + 1, argv + argc));
    RunDoor();
}
