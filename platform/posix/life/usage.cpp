/*
 * Keeps the wording for settings and exit codes in constant tables and offers it in two forms:
 * Usage hands out the tables themselves, HelpText lays them out as one printable string. Both read
 * the same arrays, so a row added there reaches both. The arguments come from the program options
 * instead.
 */
#include "platform/posix/life/usage.h"

#include <iterator>

#include "base/exit_codes.h"
#include "platform/posix/life/end_signals.h"

namespace {

// Rows appear in the help in this order. A name that starts with a comma is no variable but a
// suffix to a link's value, as in tcp:HOST:PORT,telnet.
constexpr UsageItem Settings[] = {
    {"VELLAMORE_DRIVE_L", "the host directory that is DOS drive L: (C: unmapped is the host's root)"},
    {"VELLAMORE_COMn", "the line behind COMn (1 to 4): none, stdio, tcp:HOST:PORT, listen:[HOST:]PORT, fd:N, "
                       "pty, tty:DEVICE"},
    {",telnet", "after a socket link: the line speaks telnet"},
    {",timeout=S", "after tcp: a dial that nobody answers gives up after S seconds (1 to 86400; 5 without it); "
                   "after listen: or pty the wait for the caller lasts S seconds"},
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
    {"1", "an unknown option, a bad setting, or a line that cannot be opened"},
    {"131", "SIGQUIT"},
    {"143", "SIGTERM"},
    {"255", "Ctrl-Break: Ctrl-C at the local keyboard, or SIGINT"},
    {"n", "a failing file operation: the error number, after \"Runtime error nnn at ssss:oooo.\" on "
          "standard output"},
};
// The codes in the table are plain strings, so a changed constant would leave the help wrong
// unnoticed. This stops the build until the row and the check are both brought into line. The "n"
// row has no constant to check.
static_assert(ExitNormal == 0 && ExitBadSetting == 1 && ExitQuit == 131 && ExitTerminated == 143 &&
              ExitCtrlBreak == 255);

constexpr std::size_t ExitCodeWidth = 8;

// Takes a pointer and a count because the array's length is lost once it is passed on.
void AppendItems(std::string& text, const UsageItem* items, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        AppendUsageItem(text, items[i].name, items[i].meaning, UsageNameWidth);
}

} // namespace

const UsageTables& Usage()
{
    // Built on the first call and kept for the whole run, so the reference stays valid. Its
    // settings and exit codes are pointers into the constant arrays, not copies.
    static const UsageTables tables = [] {
        UsageTables built{};
        built.arguments = ProgramArguments(built.argumentCount);
        built.settings = Settings;
        // std::size must be given the array; built.settings is only a pointer and has no length.
        built.settingCount = std::size(Settings);
        built.exitCodes = ExitCodes;
        built.exitCodeCount = std::size(ExitCodes);
        return built;
    }();
    return tables;
}

std::string HelpText()
{
    std::string text = HelpHead();
    text += "\nSettings, in the environment or in the settings file:\n";
    AppendItems(text, Settings, std::size(Settings));
    text += "\nExit status:\n";
    // ExitCodeItem is a type of its own with a narrower name column, so AppendItems cannot print
    // these rows.
    for (const ExitCodeItem& item : ExitCodes)
        AppendUsageItem(text, item.code, item.meaning, ExitCodeWidth);
    text += "\nSee vellamore(1).\n";
    return text;
}

