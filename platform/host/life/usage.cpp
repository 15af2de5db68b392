#include "platform/host/life/usage.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/exit_codes.h"
#include "base/program_version.h"
#include "platform/host/life/end_signals.h"
#include "platform/host/life/host.h"

namespace {

constexpr UsageItem Arguments[] = {
    {"CONFIG", "the door's configuration file (required)"},
    {"/L", "local logon, in any case: no caller and no drop file; the operator types a name"},
    {"IRQ", "1 to 15: the IRQ of a port on a non-standard line; 0 or no number: the port's own"},
    {"--check", "before CONFIG: read what a call would read, touch nothing, print what was found and every "
                "problem with its mend; exit 0 when a call would work, 1 otherwise"},
    {"--help", "print this help and exit"},
    {"--version", "print the version and exit"},
};

constexpr UsageItem Settings[] = {
    {"VELLAMORE_DRIVE_L", "the host directory that is DOS drive L: (C: unmapped is the host's root)"},
    {"VELLAMORE_COMn", "the line behind COMn (1 to 4): none, stdio, tcp:HOST:PORT, listen:[HOST:]PORT, fd:N, "
                       "pty, tty:DEVICE"},
    {",telnet", "after a socket link: the line speaks telnet"},
    {",timeout=S", "after tcp: a dial that nobody answers gives up after S seconds (1 to 86400; 5 without it)"},
    {",irq=N", "wires the UART to IRQ N (2 to 15) instead of the port's standard one"},
    {"VELLAMORE_SCREEN", "tty (draw the local screen on the terminal) or none; tty when there is a terminal "
                         "that no link uses"},
    {"VELLAMORE_SCREEN_DUMP", "a file that receives the 4000-byte text-mode image when the door ends"},
    {"VELLAMORE_CHARSET", "the terminal's character set (UTF-8, ISO-8859-1, CP437, ...); the locale's "
                          "without it"},
    {"VELLAMORE_NODE", "the node (1 to 255) of a call whose drop file names none (CHAIN.TXT, DORINFO1.DEF, "
                       "a CALLINFO.BBS without its node line)"},
    {"VELLAMORE_LOG", "a file that gets one line per run: when, node, caller, drop file, line, line 8 before "
                      "and after, exit code and why"},
    {"VELLAMORE_SETTINGS", "the settings file to read instead of vellamore.ini beside CONFIG: a line a "
                           "setting (VELLAMORE_NODE=2), # comments; the environment wins"},
};

// The numbers as the constants give them, checked below.
constexpr ExitCodeItem ExitCodes[] = {
    {"0", "a normal end, every set-up error, a caller who hangs up, SIGHUP"},
    {"1", "a bad setting, or a line that cannot be opened"},
    {"131", "SIGQUIT"},
    {"143", "SIGTERM"},
    {"255", "Ctrl-Break: Ctrl-C at the local keyboard, or SIGINT"},
    {"n", "a failing file operation: the error number, after \"Runtime error nnn at ssss:oooo.\" on "
          "standard output"},
};
static_assert(ExitNormal == 0 && ExitBadSetting == 1 && ExitQuit == 131 && ExitTerminated == 143 &&
              ExitCtrlBreak == 255);

constexpr UsageTables Tables = {Arguments, std::size(Arguments), Settings, std::size(Settings),
                                ExitCodes, std::size(ExitCodes)};

constexpr std::size_t NameWidth = 24;
constexpr std::size_t ExitCodeWidth = 8;
constexpr std::size_t LineWidth = 79;

// "  NAME  meaning", the meaning wrapped at blanks under its first column.
void AppendItem(std::string& text, const std::string& name, const std::string& meaning, std::size_t nameWidth)
{
    std::string line = "  " + name;
    line.resize(line.size() < nameWidth ? nameWidth : line.size() + 1, ' ');
    std::size_t start = 0;
    while (start < meaning.size()) {
        std::size_t end = meaning.size();
        if (line.size() + end - start > LineWidth) {
            end = meaning.rfind(' ', start + LineWidth - line.size());
            if (end == std::string::npos || end <= start)
                end = meaning.size();
        }
        text += line + meaning.substr(start, end - start) + "\n";
        line.assign(nameWidth, ' ');
        start = end < meaning.size() ? end + 1 : end;
    }
}

void AppendItems(std::string& text, const UsageItem* items, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        AppendItem(text, items[i].name, items[i].meaning, NameWidth);
}

} // namespace

const UsageTables& Usage() { return Tables; }

std::string HelpText()
{
    std::string text = "Usage: vellamore CONFIG [/L | IRQ]\n"
                       "       vellamore --check CONFIG [/L | IRQ]\n"
                       "A BBS door that gives a caller back the minutes of the call.\n\n";
    AppendItems(text, Arguments, std::size(Arguments));
    text += "\nSettings, in the environment or in the settings file:\n";
    AppendItems(text, Settings, std::size(Settings));
    text += "\nExit status:\n";
    for (const ExitCodeItem& item : ExitCodes)
        AppendItem(text, item.code, item.meaning, ExitCodeWidth);
    text += "\nSee vellamore(1).\n";
    return text;
}

std::string VersionText() { return std::string("vellamore ") + ProgramVersion + "\n"; }

bool AnswerHelpOrVersion(int argc, char** argv)
{
    if (argc < 2)
        return false;
    std::string text;
    if (std::strcmp(argv[1], "--help") == 0)
        text = HelpText();
    else if (std::strcmp(argv[1], "--version") == 0)
        text = VersionText();
    else
        return false;
    std::fwrite(text.data(), 1, text.size(), stdout);
    return true;
}
