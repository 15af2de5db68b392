/*
 * Reads the options in front of the configuration file and answers those that need no run of the
 * door. ReadProgramOptions steps through NextProgramOption until the options end, one is refused,
 * or help or the version is asked for. AnswerProgramOptions then writes the text and gives an exit
 * code, or returns -1 so that the door or its check goes on. OptionNames drives the reading and
 * Arguments the help, so a new option needs an entry in both and a case in the reading loop.
 */
#include "platform/virtual_pc/life/program_options.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/exit_codes.h"
#include "base/program_version.h"
#include "platform/virtual_pc/life/command_line.h"

namespace {

constexpr char UsageLine[] = "Usage: vellamore CONFIG [/L | IRQ]";

constexpr UsageItem Arguments[] = {
    {"CONFIG", "the door's configuration file (required)"},
    {"/L", "local logon, in any case: no caller and no drop file; the operator types a name"},
    {"IRQ", "1 to 15: the IRQ of a port on a non-standard line; 0 or no number: the port's own"},
    {"--check", "before CONFIG: read what a call would read, touch nothing, print what was found and every "
                "problem with its mend; exit 0 when a call would work, 1 otherwise"},
    {"--help, -h", "print this help and exit"},
    {"--version, -V", "print the version and exit"},
    {"--", "the end of the options: CONFIG follows, also a name that starts with \"-\""},
};

// Only an identifier: hasLetter is false in OptionNames, so "-c" on the command line is refused.
constexpr int CheckOption = 'c';
constexpr int HelpOption = 'h';
constexpr int VersionOption = 'V';

constexpr ProgramOptionName OptionNames[] = {
    {"check", CheckOption, false},
    {"help", HelpOption, true},
    {"version", VersionOption, true},
};

constexpr std::size_t LineWidth = 79;

bool IsLongOptionValue(int value)
{
    for (const ProgramOptionName& name : OptionNames)
        if (name.value == value)
            return true;
    return false;
}

// The refused option as the command line gave it.
std::string Refusal(const OptionStep& step)
{
    const std::string given = step.given != nullptr ? step.given : "";
    // An unknown long option comes with value 0. A known one that was given a value comes with its
    // own value, and only the leading "--" tells it from a refused letter.
    if (step.value == 0 || given.rfind("--", 0) == 0) {
        const std::size_t value = given.find('=');
        // "--check=1" becomes "option --check takes no value"; "--chock=1" is unknown and is shown
        // whole.
        if (IsLongOptionValue(step.value) && value != std::string::npos)
            return "vellamore: option " + given.substr(0, value) + " takes no value";
        return "vellamore: unknown option " + given;
    }
    return std::string("vellamore: unknown option -") + static_cast<char>(step.value);
}

} // namespace

ProgramOptions ReadProgramOptions(int argc, char** argv)
{
    ProgramOptions options;
    for (bool first = true;; first = false) {
        const OptionStep step =
            NextProgramOption(argc, argv, OptionNames, static_cast<int>(std::size(OptionNames)), first);
        switch (step.kind) {
        case OptionStep::Kind::End:
            // Where nothing follows the options, next equals argc and the list is empty. "--check
            // door.cfg /L" gives next 2 and the arguments "door.cfg" and "/L".
            options.arguments.assign(argv + step.next, argv + argc);
            return options;
        case OptionStep::Kind::Refused:
            options.action = ProgramAction::RefuseOptions;
            options.refusal = Refusal(step);
            return options;
        case OptionStep::Kind::Option:
            break;
        }
        switch (step.value) {
        case HelpOption:
            options.action = ProgramAction::ShowHelp;
            return options;
        case VersionOption:
            options.action = ProgramAction::ShowVersion;
            return options;
        case CheckOption:
            // The reading goes on after this option, so "--check --help" still shows the help and
            // a bad option behind it is still refused.
            options.action = ProgramAction::CheckSetUp;
            break;
        }
    }
}

std::string RefusalText(const ProgramOptions& options)
{
    return options.refusal + "\n" + UsageLines() + "Try vellamore --help for more.\n";
}

int AnswerProgramOptions(const ProgramOptions& options, std::string (*helpText)())
{
    const auto answer = [](const std::string& text, FILE* stream, int exitCode) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return exitCode;
    };
    switch (options.action) {
    case ProgramAction::ShowHelp:
        return answer(helpText(), stdout, ExitNormal);
    case ProgramAction::ShowVersion:
        return answer(VersionText(), stdout, ExitNormal);
    case ProgramAction::RefuseOptions:
        return answer(RefusalText(options), stderr, ExitBadSetting);
    case ProgramAction::CheckSetUp:
    case ProgramAction::RunDoor:
        break;
    }
    return -1;
}

std::string UsageLines()
{
    return std::string(UsageLine) + "\n       vellamore --check CONFIG [/L | IRQ]\n";
}

const UsageItem* ProgramArguments(std::size_t& count)
{
    count = std::size(Arguments);
    return Arguments;
}

std::string HelpHead()
{
    std::string text = UsageLines() + "A BBS door that gives a caller back the minutes of the call.\n\n";
    for (const UsageItem& item : Arguments)
        AppendUsageItem(text, item.name, item.meaning, UsageNameWidth);
    return text;
}

std::string VersionText() { return std::string("vellamore ") + ProgramVersion + "\n"; }

void AppendUsageItem(std::string& text, const std::string& name, const std::string& meaning, std::size_t nameWidth)
{
    std::string line = "  " + name;
    // Pads the name to the column of the meaning: "  --check" has 9 characters and is filled up to
    // 24. A name that reaches the column or passes it gets one blank instead, so name and meaning
    // never touch.
    line.resize(line.size() < nameWidth ? nameWidth : line.size() + 1, ' ');
    std::size_t start = 0;
    while (start < meaning.size()) {
        std::size_t end = meaning.size();
        if (line.size() + end - start > LineWidth) {
            // The search starts one place past the last column that fits, since the blank itself
            // is not written. With 24 columns taken, 55 characters of meaning fit, and a blank at
            // start + 55 is still a good break.
            end = meaning.rfind(' ', start + LineWidth - line.size());
            // Without a blank inside this piece the whole rest goes on one line, however long,
            // which also makes sure that the loop moves on.
            if (end == std::string::npos || end <= start)
                end = meaning.size();
        }
        text += line + meaning.substr(start, end - start) + "\n";
        line.assign(nameWidth, ' ');
        start = end < meaning.size() ? end + 1 : end;
    }
}
