#include "setup/door32_line.h"

#include "base/door_info.h"
#include "base/string_helpers.h"
#include "platform/caller_line.h"
#include "setup/number_syntax.h"
#include "setup/setup_message.h"

namespace {

constexpr int16_t CallerCom = 1;

[[noreturn]] void ReportNoSocket(int32_t handle)
{
    WriteErrorStart();
    WriteMessageText(" ERROR: Handle ");
    WriteMessageNumber(handle);
    WriteMessageText(" in ");
    WriteMessageText(UpperCase(DoorInfo.DropPath));
    WriteMessageText("DOOR32.SYS is not an open socket!");
    EndSetupError();
}

// Synchronet hands a door a socket of its own, not the caller's: it has
// taken telnet off what arrives there and escapes what the door writes.
// Its DOOR32.SYS names it on line 4 ("Synchronet BBS for Linux  Version
// 3.21e"); every other BBS hands over the caller's telnet connection.
CallerSocketKind SocketKindOf(const String& bbsName)
{
    constexpr char PlainSocketBbs[] = "SYNCHRONET";
    String start;
    for (uint8_t i = 0; i < bbsName.length && PlainSocketBbs[i] != '\0'; ++i)
        start.Append(bbsName[i]);
    return UpperCase(start).Equals(PlainSocketBbs) ? CallerSocketKind::Plain : CallerSocketKind::Telnet;
}

} // namespace

bool TakeDoor32Line(int32_t commType, int32_t handle, const String& bbsName)
{
    switch (commType) {
    case Door32CommType::Local:
        // WWIV on Linux writes comm type 0 for every call and leaves the
        // line to the door's settings: a line set up for COM1 carries the
        // call at line 3's rate.
        if (CallerLineSet()) {
            DoorInfo.ComPort = CallerCom;
            return true;
        }
        DoorInfo.ComPort = 0;
        DoorInfo.BaudRate = 0;
        return true;
    case Door32CommType::Serial:
        DoorInfo.ComPort = Low16(handle);
        return true;
    case Door32CommType::Telnet:
        switch (AttachCallerSocket(handle, SocketKindOf(bbsName))) {
        case CallerLineResult::Attached:
            DoorInfo.ComPort = CallerCom;
            return true;
        case CallerLineResult::NotASocket:
            ReportNoSocket(handle);
        case CallerLineResult::NoSuchLine:
            return false;
        }
        return false;
    default:
        return false;
    }
}
