// The Windows system's own start: the console's control events, the
// timer's resolution, WinSock, the console's screen and keyboard.

#include <cstdio>

#include "platform/windows/api/windows_api.h"
#include "platform/virtual_pc/life/program.h"
#include "platform/virtual_pc/os/process.h"
#include "platform/virtual_pc/settings/settings.h"
#include "platform/windows/console/console_keyboard.h"
#include "platform/windows/console/console_view.h"
#include "platform/windows/console/control_events.h"
#include "platform/windows/life/message_copy.h"

namespace {

constexpr WORD WinSockVersion = MAKEWORD(2, 2);
// Waits are timed to the millisecond, not to the system's 15.6 ms tick.
constexpr UINT TimerResolutionMilliseconds = 1;

void StartWinSock()
{
    WSADATA data{};
    WSAStartup(WinSockVersion, &data);
    AtProgramEnd([] { WSACleanup(); });
}

void StartTimerResolution()
{
    timeBeginPeriod(TimerResolutionMilliseconds);
    AtProgramEnd([] { timeEndPeriod(TimerResolutionMilliseconds); });
}

void SetUpConsole()
{
    const ProgramSettings& settings = Settings();
    KeyboardChooseSource(!StdioLinkConfigured());
    AtProgramEnd(KeyboardRestore);
    if (settings.screen == ScreenMode::None || StdioLinkConfigured())
        return;
    if (ConsoleViewStart()) {
        AtProgramEnd(ConsoleViewStop);
        return;
    }
    if (settings.screen == ScreenMode::Tty)
        SysopLine("vellamore: VELLAMORE_SCREEN=tty, but there is no console to draw on\n");
}

} // namespace

// Windows has no check of the set-up.
bool CheckingSetUp() { return false; }

void NoteCallerSocketForCheck(int, bool) {}

void StartSystem()
{
    StartTimerResolution();
    StartWinSock();
    SetUpConsole();
}
