// The POSIX system's own start: the terminal's character set, the signals,
// the sysop's terminal and keyboard.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/life/end_signals.h"
#include "platform/posix/life/setup_check.h"
#include "platform/posix/terminal/charset.h"
#include "platform/posix/terminal/local_keyboard.h"
#include "platform/posix/terminal/terminal.h"
#include "platform/posix/terminal/terminal_capabilities.h"
#include "platform/posix/terminal/terminal_view.h"
#include "platform/virtual_pc/life/program.h"
#include "platform/virtual_pc/os/host_files.h"
#include "platform/virtual_pc/os/process.h"
#include "platform/virtual_pc/settings/settings.h"

namespace {

// The descriptor is the door's controlling terminal: only that one tells
// its session.
bool IsControllingTerminal(int fd) { return isatty(fd) && tcgetsid(fd) != -1; }

// The controlling terminal belongs to the caller when the stdio link runs
// on it. A stdio link on another terminal (the caller's pty, while the
// sysop's terminal controls the door) leaves it to the local screen.
bool TerminalUsedByLink()
{
    return StdioLinkConfigured() && (IsControllingTerminal(STDIN_FILENO) || IsControllingTerminal(STDOUT_FILENO));
}

// The terminal is touched only to draw the local screen, and only from
// the terminal's foreground process group: a door that a BBS started in the
// background, or that draws nothing, neither reads the terminal nor changes
// its settings, so job control never stops it.
void SetUpTerminalAndKeyboard()
{
    const ProgramSettings& settings = Settings();
    const bool terminal = settings.screen != ScreenMode::None && !TerminalUsedByLink() && TerminalOpen();
    bool showScreen = terminal && TerminalInForeground();
    if (settings.screen == ScreenMode::Tty && !terminal)
        std::fprintf(stderr, "vellamore: VELLAMORE_SCREEN=tty, but there is no terminal to draw on\n");
    else if (settings.screen == ScreenMode::Tty && !showScreen)
        std::fprintf(stderr, "vellamore: VELLAMORE_SCREEN=tty, but the door runs in the background of its terminal: "
                             "nothing is drawn\n");
    // A terminal that cannot move its cursor shows no screen: it is left
    // alone, and the messages go to standard error as when there is none.
    TerminalCapabilities capabilities;
    std::string whyNot;
    if (showScreen && !ReadTerminalCapabilities(TerminalFd(), capabilities, whyNot)) {
        std::fprintf(stderr, "vellamore: no local screen: %s\n", whyNot.c_str());
        showScreen = false;
    }

    if (!isatty(STDIN_FILENO) && !StdioLinkConfigured())
        KeyboardUse(STDIN_FILENO, false);
    else if (showScreen)
        KeyboardUse(TerminalFd(), true);

    if (!showScreen) {
        // What the door writes for the sysop on a terminal whose tostop is
        // set must not stop it either.
        signal(SIGTTOU, SIG_IGN);
        signal(SIGTTIN, SIG_IGN);
        return;
    }
    TerminalEnterRaw();
    AtProgramEnd(TerminalRestore);
    TerminalViewStart(TerminalFd(), capabilities);
    AtProgramEnd(TerminalViewStop);
}

// The terminal's character set is the locale's, or the one the setting
// names; the setting's fault when it names none iconv knows.
std::string ChooseCharset(const std::string& setting)
{
    std::setlocale(LC_CTYPE, "");
    std::string error;
    if (!CharsetSelect(setting, error))
        return "VELLAMORE_CHARSET: " + error;
    return {};
}

} // namespace

std::string StartSetupCheck(const std::vector<std::string>& arguments)
{
    KeepProgramArguments(arguments);
    std::string error;
    SetSettings(LoadSettings(arguments, error));
    const std::string charsetError = ChooseCharset(Settings().charset);
    if (error.empty())
        error = charsetError;
    MountDrives(Settings().drives);
    return error;
}

void StartSystem()
{
    if (const std::string error = ChooseCharset(Settings().charset); !error.empty())
        RefuseSetting(error);
    KeyboardInstallBreakHandler();
    InstallEndSignalHandlers();
    SetUpTerminalAndKeyboard();
}
