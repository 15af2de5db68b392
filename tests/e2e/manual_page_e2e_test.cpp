// The manual page and --help name every argument, setting and exit code in
// the program's own tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>

#include "platform/posix/life/usage.h"
#include "tests/support/door_call.h"
#include "tests/support/run_program.h"

namespace {

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The part of a text from a heading to the next line that starts at its left edge.
std::string Section(const std::string& text, const std::string& heading)
{
    const std::size_t start = text.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return "";
    std::size_t end = start + heading.size() + 2;
    while ((end = text.find('\n', end)) != std::string::npos && end + 1 < text.size() &&
           (text[end + 1] == ' ' || text[end + 1] == '\n'))
        ++end;
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// An exit code as the first word of an indented line.
bool ListsExitCode(const std::string& section, const std::string& code)
{
    return std::regex_search(section, std::regex("\n +" + code + " "));
}

void ExpectEveryEntryNamed(const std::string& text, const std::string& exitSection, const std::string& where)
{
    const UsageTables& usage = Usage();
    const std::string lowered = Lowered(text);
    for (std::size_t i = 0; i < usage.argumentCount; ++i)
        EXPECT_NE(lowered.find(Lowered(usage.arguments[i].name)), std::string::npos)
            << usage.arguments[i].name << " is not in " << where;
    for (std::size_t i = 0; i < usage.settingCount; ++i)
        EXPECT_NE(lowered.find(Lowered(usage.settings[i].name)), std::string::npos)
            << usage.settings[i].name << " is not in " << where;
    ASSERT_FALSE(exitSection.empty()) << where;
    for (std::size_t i = 0; i < usage.exitCodeCount; ++i)
        EXPECT_TRUE(ListsExitCode(exitSection, usage.exitCodes[i].code))
            << "exit code " << usage.exitCodes[i].code << " is not in " << where << ":\n" << exitSection;
}

TEST(ManualPage, NamesEveryArgumentSettingAndExitCodeOfTheProgramsTables)
{
    ASSERT_TRUE(ToolInstalled("man")) << InstallHint("man");
    const CommandResult page =
        RunCommand("MANWIDTH=80 man --warnings -l " + std::string(VELLAMORE_SOURCE_DIR) + "/doc/vellamore.1 2>&1");
    ASSERT_EQ(page.exitCode, 0) << page.output;
    EXPECT_EQ(page.output.find("warning"), std::string::npos) << page.output;
    ExpectEveryEntryNamed(page.output, Section(page.output, "EXIT STATUS"), "the manual page");
}

TEST(ManualPage, HelpNamesEveryArgumentSettingAndExitCodeOfTheProgramsTables)
{
    ProgramRun run;
    run.arguments = {"--help"};
    const ProgramResult help = RunVellamore(run);
    ASSERT_EQ(help.exitCode, 0);
    ExpectEveryEntryNamed(help.standardOutput, Section("\n" + help.standardOutput, "Exit status:"), "--help");
    for (std::size_t start = 0, end; (end = help.standardOutput.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << help.standardOutput.substr(start, end - start);
}

// Every VELLAMORE_ setting the host reads has its line in the table.
TEST(ManualPage, TheSettingsTableHoldsEverySettingTheProgramReads)
{
    const UsageTables& usage = Usage();
    std::string names;
    for (std::size_t i = 0; i < usage.settingCount; ++i)
        names += std::string(usage.settings[i].name) + "\n";
    const CommandResult read = RunCommand("grep -rhoE '\"VELLAMORE_[A-Z_]+' " + std::string(VELLAMORE_SOURCE_DIR) +
                                          "/platform --include=*.cpp | sort -u");
    for (std::size_t start = 0, end; (end = read.output.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string name = read.output.substr(start + 1, end - start - 1);
        // VELLAMORE_DRIVE_ and VELLAMORE_COM are followed by a letter or number.
        EXPECT_NE(names.find(name), std::string::npos) << name << " is not in the settings table";
    }
}

} // namespace
