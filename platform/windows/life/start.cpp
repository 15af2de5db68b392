// The start of the Windows program: settings, drives, WinSock, the console's
// control events, screen and keyboard, the COM ports and what the end gives
// back.

#include <array>
#include <cstdio>

#include "platform/windows/api/windows_api.h"
#include "base/exit_codes.h"
#include "platform/host/life/com_wiring.h"
#include "platform/host/life/run_record.h"
#include "platform/host/life/settings.h"
#include "platform/host/links/open_link.h"
#include "platform/host/pc/machine.h"
#include "platform/host/pc/video_memory.h"
#include "platform/windows/console/console_keyboard.h"
#include "platform/windows/console/console_view.h"
#include "platform/windows/drives/dos_names.h"
#include "platform/windows/console/control_events.h"
#include "platform/windows/life/end_requests.h"
#include "platform/windows/life/settings_file.h"
#include "platform/windows/life/windows_life.h"

namespace {

constexpr int ComCount = Uart::ComPortCount;
constexpr WORD WinSockVersion = MAKEWORD(2, 2);
// Waits are timed to the millisecond, not to the system's 15.6 ms tick.
constexpr UINT TimerResolutionMilliseconds = 1;

std::vector<std::string> programArguments;

void StartWinSock()
{
    WSADATA data{};
    WSAStartup(WinSockVersion, &data);
    WindowsAtExit([] { WSACleanup(); });
}

void StartTimerResolution()
{
    timeBeginPeriod(TimerResolutionMilliseconds);
    WindowsAtExit([] { timeEndPeriod(TimerResolutionMilliseconds); });
}

void SetUpConsole()
{
    const HostSettings& settings = Settings();
    KeyboardChooseSource(!StdioLinkConfigured());
    WindowsAtExit(KeyboardRestore);
    if (settings.screen == ScreenMode::None || StdioLinkConfigured())
        return;
    if (ConsoleViewStart()) {
        WindowsAtExit(ConsoleViewStop);
        return;
    }
    if (settings.screen == ScreenMode::Tty)
        std::fprintf(stderr, "vellamore: VELLAMORE_SCREEN=tty, but there is no console to draw on\n");
}

void RefuseComSetting(int com, const std::string& error)
{
    std::fprintf(stderr, "vellamore: VELLAMORE_COM%d: %s\n", com, error.c_str());
    RecordEndReason("VELLAMORE_COM" + std::to_string(com) + ": " + error);
    WindowsEnd(ExitBadSetting);
}

void RefuseSetting(const std::string& error)
{
    std::fprintf(stderr, "vellamore: %s\n", error.c_str());
    RecordEndReason(error);
    WindowsEnd(ExitBadSetting);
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

// A Ctrl-Break or a closed console gives up the wait of a listening link.
bool EndWaits() { return PendingEndRequest(true) != EndRequest::None; }

void StartComPorts(const std::array<std::string, ComCount>& comLinks)
{
    StartComLinks(comLinks, {EndWaits, [] { TakeEndRequest(true); }, RefuseComSetting});
}

} // namespace

void WindowsStart(const std::vector<std::string>& arguments)
{
    programArguments = arguments;
    std::string error;
    SetSettings(LoadSettings(arguments, error));
    if (!error.empty())
        RefuseSetting(error);
    MountDrives(Settings().drives);
    InstallConsoleControlHandler();
    StartTimerResolution();
    StartWinSock();
    SetUpConsole();
    // Before the links open: one that fails after another opened ends the
    // program, and the opened one is given back as at every end.
    WindowsAtExit([] {
        MachineStop();
        ReportDroppedBytes();
    });
    StartComPorts(Settings().comLinks);
    const std::string dump = Settings().screenDump;
    if (!dump.empty())
        WindowsAtExit([dump] {
            if (!VideoMemoryWriteDump(dump.c_str()))
                std::fprintf(stderr, "vellamore: cannot write the screen dump %s\n", dump.c_str());
        });
}

const std::vector<std::string>& WindowsArguments() { return programArguments; }
