// The POSIX system's own start: the terminal's character set, the signals,
// the sysop's terminal and keyboard.
#include <clocale>
#include <cstdio>
#include <unistd.h>

#include "platform/posix/life/end_signals.h"
#include "platform/posix/life/setup_check.h"
#include "platform/posix/terminal/charset.h"
#include "platform/posix/terminal/local_keyboard.h"
#include "platform/posix/terminal/terminal.h"
#include "platform/posix/terminal/terminal_view.h"
#include "platform/virtual_pc/life/program.h"
#include "platform/virtual_pc/os/host_files.h"
#include "platform/virtual_pc/os/process.h"
#include "platform/virtual_pc/settings/settings.h"

namespace {

// The terminal belongs to the caller when the stdio link runs on it.
bool TerminalUsedByLink()
{
    return StdioLinkConfigured() && (isatty(STDIN_FILENO) || isatty(STDOUT_FILENO));
}

void SetUpTerminalAndKeyboard()
{
    const ProgramSettings& settings = Settings();
    const bool terminal = !TerminalUsedByLink() && TerminalOpen();

    bool showScreen = false;
    if (settings.screen == ScreenMode::Tty) {
        showScreen = terminal;
        if (!terminal)
            std::fprintf(stderr, "vellamore: VELLAMORE_SCREEN=tty, but there is no terminal to draw on\n");
    } else if (settings.screen == ScreenMode::Default) {
        showScreen = terminal;
    }

    const bool stdinIsKeyboard = !isatty(STDIN_FILENO) && !StdioLinkConfigured();
    if (stdinIsKeyboard)
        KeyboardUse(STDIN_FILENO, false);
    else if (terminal)
        KeyboardUse(TerminalFd(), true);

    if (terminal && (showScreen || !stdinIsKeyboard)) {
        TerminalEnterRaw();
        AtProgramEnd(TerminalRestore);
    }
    if (showScreen) {
        TerminalViewStart(TerminalFd());
        AtProgramEnd(TerminalViewStop);
    }
}

// The terminal's character set is the locale's, or the one the setting names.
void ChooseCharset(const std::string& setting)
{
    std::setlocale(LC_CTYPE, "");
    std::string error;
    if (!CharsetSelect(setting, error))
        RefuseSetting("VELLAMORE_CHARSET: " + error);
}

} // namespace

std::string HostStartCheck(const std::vector<std::string>& arguments)
{
    KeepProgramArguments(arguments);
    std::string error;
    SetSettings(LoadSettings(arguments, error));
    std::setlocale(LC_CTYPE, "");
    std::string charsetError;
    if (!CharsetSelect(Settings().charset, charsetError) && error.empty())
        error = "VELLAMORE_CHARSET: " + charsetError;
    MountDrives(Settings().drives);
    return error;
}

void StartSystem()
{
    ChooseCharset(Settings().charset);
    KeyboardInstallBreakHandler();
    InstallEndSignalHandlers();
    SetUpTerminalAndKeyboard();
}
