#include <string>
#include <vector>

#include "platform/core_entries.h"
#include "platform/virtual_pc/life/program.h"
#include "platform/windows/console/control_events.h"

int main(int argc, char** argv)
{
    // First of all: a Ctrl-C from the first instant on is a Ctrl-Break that
    // the door takes at its next console output or input, never Windows's
    // end of the process.
    InstallConsoleControlHandler();
    StartProgram(std::vector<std::string>(argv + 1, argv + argc));
    RunDoor();
}
