/*
 * Reads the command line into options, which either end the run early or lead on to starting the
 * program and its door.
 */
#include "platform/core_entries.h"
#include "platform/posix/life/setup_check.h"
#include "platform/posix/life/usage.h"
#include "platform/virtual_pc/life/program.h"
#include "platform/virtual_pc/life/program_options.h"

int main(int argc, char** argv)
{
    const ProgramOptions options = ReadProgramOptions(argc, argv);
    // Only a negative result carries on; 0 already ends the run, as success.
    if (const int exitCode = AnswerProgramOptions(options, HelpText); exitCode >= 0)
        return exitCode;
    if (options.action == ProgramAction::CheckSetUp)
        RunSetupCheck(options.arguments);
    StartProgram(options.arguments);
    RunDoor();
}
