// The start of the host program: settings, drives, signals, the sysop's
// terminal and keyboard, the COM ports and what the end gives back.
#include <clocale>
#include <cstdio>
#include <unistd.h>

#include "platform/host/drives/dos_names.h"
#include "platform/host/life/com_wiring.h"
#include "platform/host/life/end_signals.h"
#include "platform/host/life/host.h"
#include "platform/host/life/run_record.h"
#include "platform/host/life/settings.h"
#include "platform/host/life/settings_file.h"
#include "platform/host/links/open_link.h"
#include "platform/host/pc/machine.h"
#include "platform/host/pc/video_memory.h"
#include "platform/host/terminal/charset.h"
#include "platform/host/terminal/local_keyboard.h"
#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_capabilities.h"
#include "platform/host/terminal/terminal_view.h"

namespace {

constexpr int ComCount = Uart::ComPortCount;

std::vector<std::string> programArguments;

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
    // A terminal that cannot move its cursor shows no screen; the messages
    // go to standard error as when there is none.
    TerminalCapabilities capabilities;
    std::string whyNot;
    if (showScreen && !ReadTerminalCapabilities(TerminalFd(), capabilities, whyNot)) {
        std::fprintf(stderr, "vellamore: no local screen: %s\n", whyNot.c_str());
        showScreen = false;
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
        TerminalViewStart(TerminalFd(), capabilities);
        HostAtExit(TerminalViewStop);
    }
}

void RefuseComSetting(int com, const std::string& error)
{
    std::fprintf(stderr, "vellamore: VELLAMORE_COM%d: %s\n", com, error.c_str());
    RecordEndReason("VELLAMORE_COM" + std::to_string(com) + ": " + error);
    HostEnd(ExitBadSetting);
}

void RefuseSetting(const std::string& error)
{
    std::fprintf(stderr, "vellamore: %s\n", error.c_str());
    RecordEndReason(error);
    HostEnd(ExitBadSetting);
}

// The terminal's character set is the locale's, or the one the setting names.
void ChooseCharset(const std::string& setting)
{
    std::setlocale(LC_CTYPE, "");
    std::string error;
    if (!CharsetSelect(setting, error))
        RefuseSetting("VELLAMORE_CHARSET: " + error);
}

// What a flooding caller sent beyond the line's buffer, in one line a port.
void ReportDroppedBytes()
{
    for (int com = 1; com <= ComCount; ++com)
        if (const uint64_t dropped = MachineReceivedBytesDropped(com))
            std::fprintf(stderr,
                         "vellamore: VELLAMORE_COM%d: %llu bytes the caller sent were dropped, more than a second "
                         "of the line's rate\n",
                         com, static_cast<unsigned long long>(dropped));
}

// A Ctrl-Break or an ending signal gives up the wait of a listening link.
bool EndWaits() { return PendingEndRequest(true) != EndRequest::None; }

} // namespace

void HostStart(const std::vector<std::string>& arguments)
{
    programArguments = arguments;
    std::string error;
    SetSettings(LoadSettings(arguments, error));
    if (!error.empty())
        RefuseSetting(error);
    ChooseCharset(Settings().charset);
    MountDrives(Settings().drives);
    KeyboardInstallBreakHandler();
    InstallEndSignalHandlers();
    SetUpTerminalAndKeyboard();
    // Before the links open: one that fails after another opened ends the
    // program, and the opened one is given back as at every end.
    HostAtExit([] {
        MachineStop();
        ReportDroppedBytes();
    });
    StartComPorts(Settings().comLinks);
    const std::string dump = Settings().screenDump;
    if (!dump.empty())
        HostAtExit([dump] {
            if (!VideoMemoryWriteDump(dump.c_str()))
                std::fprintf(stderr, "vellamore: cannot write the screen dump %s\n", dump.c_str());
        });
}

const std::vector<std::string>& HostArguments() { return programArguments; }

std::string HostStartCheck(const std::vector<std::string>& arguments)
{
    programArguments = arguments;
    std::string error;
    SetSettings(LoadSettings(arguments, error));
    std::setlocale(LC_CTYPE, "");
    std::string charsetError;
    if (!CharsetSelect(Settings().charset, charsetError) && error.empty())
        error = "VELLAMORE_CHARSET: " + charsetError;
    MountDrives(Settings().drives);
    return error;
}

void StartComPorts(const std::array<std::string, ComCount>& comLinks)
{
    StartComLinks(comLinks, {EndWaits, [] { TakeEndRequest(true); }, RefuseComSetting});
}
