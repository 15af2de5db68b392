// Start and end of the host platform, and the process services of the core.
#include <cstdio>
#include <unistd.h>

#include "platform/host/drives/dos_names.h"
#include "platform/host/end_signals.h"
#include "platform/host/host.h"
#include "platform/host/pc/machine.h"
#include "platform/host/pc/video_memory.h"
#include "platform/host/settings.h"
#include "platform/host/terminal/keyboard_source.h"
#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_view.h"
#include "platform/host/test_hooks.h"
#include "platform/process.h"

namespace {

std::vector<std::string> programArguments;
std::vector<std::function<void()>> exitActions;
HostExitTrap exitTrap;
bool standardOutputToError = false;
// Standard output waits until the end of the program, after the terminal has
// been given back: written while the door's screen is up it would be lost
// with that screen.
std::string pendingStandardOutput;

// The terminal belongs to the caller when the stdio link runs on it.
bool TerminalUsedByLink()
{
    return StdioLinkConfigured() && (isatty(STDIN_FILENO) || isatty(STDOUT_FILENO));
}

void SetUpTerminalAndKeyboard()
{
    const HostSettings& settings = Settings();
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
        HostAtExit(TerminalRestore);
    }
    if (showScreen) {
        TerminalViewStart(TerminalFd());
        HostSetScreenViewActive(true);
        HostAtExit([] {
            HostSetScreenViewActive(false);
            TerminalViewStop();
        });
    }
}

void WritePendingStandardOutput()
{
    std::string text;
    text.swap(pendingStandardOutput);
    const int fd = standardOutputToError ? STDERR_FILENO : STDOUT_FILENO;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = write(fd, text.data() + written, text.size() - written);
        if (result <= 0)
            break;
        written += static_cast<size_t>(result);
    }
}

} // namespace

void HostStart(const std::vector<std::string>& arguments)
{
    programArguments = arguments;
    SetSettings(ReadSettingsFromEnvironment());
    MountDrives(Settings().drives);
    // Standard output belongs to the caller when a link runs on it.
    standardOutputToError = StdioLinkConfigured();
    KeyboardInstallBreakHandler();
    InstallEndSignalHandlers();
    SetUpTerminalAndKeyboard();
    // Before the links open: one that fails after another opened ends the
    // program, and the opened one is given back as at every end.
    HostAtExit(MachineStop);
    MachineStart(Settings().comLinks);
    const std::string dump = Settings().screenDump;
    if (!dump.empty())
        HostAtExit([dump] {
            if (!HostWriteScreenDump(dump.c_str()))
                std::fprintf(stderr, "vellamore: cannot write the screen dump %s\n", dump.c_str());
        });
}

void HostAtExit(std::function<void()> action) { exitActions.push_back(std::move(action)); }

void HostSetExitTrap(HostExitTrap trap) { exitTrap = std::move(trap); }

uint8_t ArgumentCount() { return static_cast<uint8_t>(programArguments.size() > 255 ? 255 : programArguments.size()); }

void GetArgument(uint8_t index, String& argument)
{
    argument.Clear();
    if (index == 0 || index > programArguments.size())
        return;
    const std::string& text = programArguments[index - 1];
    argument.Append(reinterpret_cast<const uint8_t*>(text.data()),
                    static_cast<uint16_t>(text.size() > StringCapacity ? StringCapacity : text.size()));
}

void WriteStandardOutput(const uint8_t* bytes, uint16_t count)
{
    pendingStandardOutput.append(reinterpret_cast<const char*>(bytes), count);
}

void ExitProcess(uint8_t exitCode)
{
    HostRefreshScreen();
    std::vector<std::function<void()>> actions;
    actions.swap(exitActions);
    for (auto action = actions.rbegin(); action != actions.rend(); ++action)
        (*action)();
    WritePendingStandardOutput();
    if (exitTrap)
        exitTrap(exitCode);
    std::fflush(nullptr);
    _exit(exitCode);
}
