#include <cstdio>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "platform/core_entries.h"
#include "platform/host/life/host.h"
#include "platform/host/life/program_options.h"
#include "platform/host/life/setup_check.h"
#include "platform/host/life/usage.h"

namespace {

int Answer(const std::string& text, FILE* stream, int exitCode)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    const ProgramOptions options = ReadProgramOptions(argc, argv);
    switch (options.action) {
    case ProgramAction::ShowHelp:
        return Answer(HelpText(), stdout, ExitNormal);
    case ProgramAction::ShowVersion:
        return Answer(VersionText(), stdout, ExitNormal);
    case ProgramAction::RefuseOptions:
        return Answer(RefusalText(options), stderr, ExitBadSetting);
    case ProgramAction::CheckSetUp:
        RunSetupCheck(options.arguments);
    case ProgramAction::RunDoor:
        break;
    }
    HostStart(options.arguments);
    RunDoor();
}
