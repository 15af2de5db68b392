#include <cstdio>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "platform/host/life/program_options.h"
#include "platform/process.h"
#include "platform/windows/life/windows_life.h"

namespace {

int Answer(const std::string& text, FILE* stream, int exitCode)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    return exitCode;
}

// The arguments and options; the settings and exit codes are the README's,
// in its section for Windows BBSes.
std::string WindowsHelpText()
{
    std::string text = UsageLines() + "A BBS door that gives a caller back the minutes of the call.\n\n";
    std::size_t count = 0;
    const UsageItem* arguments = ProgramArguments(count);
    for (std::size_t i = 0; i < count; ++i)
        AppendUsageItem(text, arguments[i].name, arguments[i].meaning, UsageNameWidth);
    text += "\nThe settings and exit codes: README.MD, its section for Windows BBSes.\n";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const ProgramOptions options = ReadProgramOptions(argc, argv);
    switch (options.action) {
    case ProgramAction::ShowHelp:
        return Answer(WindowsHelpText(), stdout, ExitNormal);
    case ProgramAction::ShowVersion:
        return Answer(VersionText(), stdout, ExitNormal);
    case ProgramAction::RefuseOptions:
        return Answer(RefusalText(options), stderr, ExitBadSetting);
    case ProgramAction::CheckSetUp:
        return Answer("vellamore: --check is the Linux program's; the Windows program has no check yet\n", stderr,
                      ExitBadSetting);
    case ProgramAction::RunDoor:
        break;
    }
    WindowsStart(options.arguments);
    RunDoor();
}
