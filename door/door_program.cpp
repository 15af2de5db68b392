#include "door/door_program.h"

#include "base/door_info.h"
#include "base/program_version.h"
#include "base/text_attribute.h"
#include "door/give_back.h"
#include "platform/caller_line.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/video.h"
#include "runtime/program_end.h"
#include "screen/console.h"
#include "screen/door_output.h"
#include "screen/rip_probe.h"
#include "screen/status_line.h"
#include "serial/serial_port.h"
#include "setup/config.h"
#include "setup/drop_files.h"

constinit bool GraphicsCaller = false;

namespace {
constinit bool StartupDone = false;
}

namespace {

constexpr int16_t LineDataBits = 8;
constexpr int16_t LineParityNone = 0;
constexpr int16_t LineStopBits = 1;

constexpr uint16_t TitleReadMilliseconds = 1000;
constexpr uint16_t TitleFadeMilliseconds = 3000;

// Plain literals, turned into strings where they are written: a constant
// String would keep all 256 bytes of its storage in the program's image.
constexpr char TitleName[] = "      Vellamore ";
constexpr char TitleNotice[] = "  - giving back the minutes of this call";

} // namespace

void DoorStartup()
{
    ShutdownHook = DoorShutdown;
    ReadConfig();
    ApplyFirstNameRule();
    if (ArgumentCount() >= 2)
        ApplyIrqArgument();
    // A caller on line has this long; a line that still waits for him waits no longer.
    if (DoorInfo.BaudRate != 0)
        WaitForCaller(DoorInfo.MinutesLeft);
    OpenPort(DoorInfo.ComPort);
    SetLineParams(DoorInfo.LockedBaud != 0 ? DoorInfo.LockedBaud : DoorInfo.BaudRate, LineDataBits,
                  LineParityNone, LineStopBits);
    const TimeOfDay now = ReadTimeOfDay();
    DoorInfo.StartTime = StartTimeOfDay{now.hour, now.minute, now.second};
    ConsoleSetRetraceWait(false);
    LocalAttr = PlainAttr;
    ConsoleClearWindow();
    ConsoleSetWindow(1, 1, ScreenColumns, WorkWindowBottom);
    DrawStatusLine(true);
    StartupDone = true;
}

void ProbeGraphics()
{
    if (DoorInfo.AnsiEnabled)
        GraphicsCaller = true;
    if (DetectRip())
        GraphicsCaller = true;
}

void ShowTitle()
{
    if (GraphicsCaller)
        DoorSetColor(Colour::LightGreen, Colour::Black);
    DoorWrite(String::From(TitleName));
    DoorWrite(String::From(ProgramVersion));
    DoorWriteLn(String::From(TitleNotice));
    WaitMilliseconds(TitleReadMilliseconds);
    DoorSetColor(Colour::Black, Colour::Black);
    WaitMilliseconds(TitleFadeMilliseconds);
    DoorClearScreen();
}

void DoorShutdown()
{
    DoorSetColor(Colour::LightGrey, Colour::Black);
    ClosePort();
    LocalAttr = PlainAttr;
    ConsoleSetWindow(1, StatusTop, ScreenColumns, StatusBottom);
    ConsoleClearWindow();
    ShutdownHook = nullptr;
}

void SummarizeCall(CallSummary& summary)
{
    summary.callerName = DoorInfo.FullName.chars;
    summary.callerNameLength = DoorInfo.FullName.length;
    summary.dropFile = DropFileRead.name.chars;
    summary.dropFileLength = DropFileRead.name.length;
    summary.node = DoorInfo.NodeNumber;
    summary.comPort = DoorInfo.ComPort;
    summary.remote = DoorInfo.BaudRate != 0;
    summary.setUpDone = StartupDone;
    summary.minutesRead = GiveBackResult.minutesRead;
    summary.givenBack = GiveBackResult.done;
    summary.minutesBefore = GiveBackResult.before;
    summary.minutesAfter = GiveBackResult.after;
    summary.dropFileNamesNode = DropFileRead.namesNode;
    summary.nodeFile = UserInfoPath(DoorInfo.NodeNumber);
}

void ReadCallSetUp()
{
    ResetDoorInfo();
    ConsoleInit();
    ReadConfig();
    ApplyFirstNameRule();
    if (ArgumentCount() >= 2)
        ApplyIrqArgument();
}

void RunDoor()
{
    ResetDoorInfo();
    ConsoleInit();
    DoorStartup();
    DoorClearScreen();
    ProbeGraphics();
    ShowTitle();
    GiveTimeBack();
    EndProgram(ExitNormal);
}
