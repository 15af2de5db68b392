#pragma once
// The options of the command line, taken as Linux tools take them
// (getopt_long, through life/command_line.h): --help or -h, --version or -V,
// --check, and "--" before a configuration file whose name starts with "-".
// The options come before the configuration file; what follows it is the
// door's own arguments (/L, or an IRQ, which may be "-1"), as the DOS
// program takes them. The Linux and the Windows program read their command
// lines through this.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ProgramAction : uint8_t { RunDoor, CheckSetUp, ShowHelp, ShowVersion, RefuseOptions };

struct ProgramOptions {
    ProgramAction action = ProgramAction::RunDoor;
    // CONFIG [/L | IRQ] and whatever follows, without the options.
    std::vector<std::string> arguments;
    // With RefuseOptions: the line that names the option refused.
    std::string refusal;
};

ProgramOptions ReadProgramOptions(int argc, char** argv);

// What standard error gets for options refused: the refusal, the usage
// line, where to read more.
std::string RefusalText(const ProgramOptions& options);

// The help (from `helpText`), the version or the refusal written where it
// goes: the exit code then, or -1 when the door or its check is to run.
int AnswerProgramOptions(const ProgramOptions& options, std::string (*helpText)());

struct UsageItem {
    const char* name;
    const char* meaning;
};

// The usage lines, and the arguments and options with their meanings.
std::string UsageLines();
const UsageItem* ProgramArguments(std::size_t& count);
// The help's start: the usage lines, what the program is, its arguments.
std::string HelpHead();
std::string VersionText();

// "  NAME  meaning", the meaning wrapped at blanks under its first column,
// the name taking `nameWidth` columns.
void AppendUsageItem(std::string& text, const std::string& name, const std::string& meaning, std::size_t nameWidth);
constexpr std::size_t UsageNameWidth = 24;
