
#include "platform/core_entries.h"
#include "platform/host/life/host.h"
#include "platform/host/life/program_options.h"
#include "platform/host/life/setup_check.h"
#include "platform/host/life/usage.h"

int main(int argc, char** argv)
{
    const ProgramOptions options = ReadProgramOptions(argc, argv);
    if (const int exitCode = AnswerProgramOptions(options, HelpText); exitCode >= 0)
        return exitCode;
    if (options.action == ProgramAction::CheckSetUp)
        RunSetupCheck(options.arguments);
    HostStart(options.arguments);
    RunDoor();
}
