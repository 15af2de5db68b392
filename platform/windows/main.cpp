#include <cstdio>
#include <string>

#include "base/exit_codes.h"
#include "platform/core_entries.h"
#include "platform/virtual_pc/life/program.h"
#include "platform/virtual_pc/life/program_options.h"
#include "platform/windows/console/control_events.h"

namespace {

// The arguments and options; the settings and exit codes are the README's,
// in its section for Windows BBSes.
std::string WindowsHelpText()
{
    return HelpHead() + "\nThe settings and exit codes: README.MD, its section for Windows BBSes.\n";
}

} // namespace

int main(int argc, char** argv)
{
    // First of all: a Ctrl-C from the first instant on is a Ctrl-Break that
    // the door takes at its next console output or input, never Windows's
    // end of the process.
    InstallConsoleControlHandler();
    const ProgramOptions options = ReadProgramOptions(argc, argv);
    if (const int exitCode = AnswerProgramOptions(options, WindowsHelpText); exitCode >= 0)
        return exitCode;
    if (options.action == ProgramAction::CheckSetUp) {
        std::fputs("vellamore: --check is the Linux program's; the Windows program has no check yet\n", stderr);
        return ExitBadSetting;
    }
    StartProgram(options.arguments);
    RunDoor();
}
