#include "setup/config.h"

#include "base/control_codes.h"
#include "base/door_info.h"
#include "base/string_helpers.h"
#include "platform/process.h"
#include "runtime/program_end.h"
#include "screen/console.h"
#include "setup/drop_files.h"
#include "setup/number_syntax.h"
#include "setup/setup_message.h"
#include "setup/text_file.h"

namespace {

constexpr uint8_t Backslash = '\\';
constexpr int16_t HighestIrq = 15;

// Where a failing close of the configuration file is reported.
constexpr uint16_t ConfigErrorSegment = 0x0002;
constexpr uint16_t ConfigCloseOffset = 0x0005;

// Keywords must be in capitals, because the configured type is upper-cased before the comparison.
struct BbsType {
    const char* keyword;
    void (*reader)();
};

// Compared in this order; the first match selects the reader.
constexpr BbsType BbsTypes[] = {
    {"GAP", ReadDoorSys},      {"PCB", ReadPcboardSys},  {"SF", ReadSfdoorsDat},
    {"RBBS", ReadDorinfo1Def}, {"WC", ReadCallinfoBbs},  {"TRIBBS", ReadTribbsSys},
    {"WWIV", ReadChainTxt},    {"DOOR32", ReadDoor32Sys},
};

void LocalLogon()
{
    WriteInfoStart();
    WriteMessageText(" Local Logon");
    WriteMessageEnd();
    do {
        WriteInfoStart();
        WriteMessageText(" Please enter your name: ");
        ConsoleReadLine(DoorInfo.FullName);
        CopyTypedLine(DoorInfo.FullName);
    } while (DoorInfo.FullName.Empty());
}

// Argument 2 is also the one ApplyIrqArgument reads as a number; "/l" counts as well as "/L".
bool LocalLogonRequested()
{
    if (ArgumentCount() < 2)
        return false;
    String argument;
    GetArgument(2, argument);
    return UpperCase(argument).Equals("/L");
}

} // namespace

void ReadConfig()
{
    // A local logon runs no reader, so this reset leaves namesNode false and the node setting
    // decides.
    DropFileRead = DropFileFacts{};
    if (ArgumentCount() < 1)
        ReportSetupError(" ERROR: Config file name not specified on command line!");
    String configPath;
    GetArgument(1, configPath);

    TextReader config;
    if (TextOpen(config, configPath) != 0)
        ReportSetupError(" ERROR: Unable to open file '", configPath, "'!");

    String bbsType;
    TextReadString(config, bbsType);
    TextReadString(config, DoorInfo.DropPath);
    TextReadString(config, DoorInfo.SysopName);
    TextReadString(config, DoorInfo.ConfigLine4);
    DoorInfo.LockedBaud = TextReadNumber(config);
    if (TextTakeError(config) != 0)
        ReportSetupError(" Error in configuration file '", configPath, "'!");

    const uint16_t closeError = TextClose(config);
    if (closeError != 0)
        RunError(closeError, ConfigErrorSegment, ConfigCloseOffset);

    if (LocalLogonRequested()) {
        ApplyNodeSetting();
        LocalLogon();
        return;
    }

    // File names are joined directly to DropPath, so "C:\BBS" has to become "C:\BBS\" before a
    // reader runs.
    if (DoorInfo.DropPath.Last() != Backslash)
        DoorInfo.DropPath.Append(Backslash);

    const String upperType = UpperCase(bbsType);
    const BbsType* selected = nullptr;
    for (const BbsType& type : BbsTypes) {
        if (upperType.Equals(type.keyword)) {
            selected = &type;
            break;
        }
    }
    if (selected == nullptr)
        ReportSetupError(" Error in configuration--invalid BBS type '", upperType, "'!");
    selected->reader();
    // Has to follow the reader, which records whether its file names a node.
    ApplyNodeSetting();

    if (DoorInfo.LockedBaud != 0) {
        WriteInfoStart();
        WriteMessageText(" Serial port locked at: ");
        WriteMessageNumber(DoorInfo.LockedBaud);
        WriteMessageEnd();
    }
}

// "JOHN SMITH" gives "JOHN"; a FullName that is empty or starts with a blank gives an empty
// FirstName.
void ApplyFirstNameRule()
{
    DoorInfo.FirstName.Clear();
    for (uint8_t i = 0; i < DoorInfo.FullName.length && DoorInfo.FullName[i] != Blank; ++i)
        DoorInfo.FirstName.Append(DoorInfo.FullName[i]);
}

void ApplyIrqArgument()
{
    String argument;
    GetArgument(2, argument);
    int32_t value = 0;
    TextToNumber(argument, value); // a text that is no number gives 0: the standard IRQ
    // 0 makes OpenPort use the port's table entry; 5 replaces its vector and mask with those of
    // IRQ 5, while 16 is refused below.
    DoorInfo.IrqOverride = Low16(value);
    if (DoorInfo.IrqOverride < 0 || DoorInfo.IrqOverride > HighestIrq)
        ReportSetupError(" ERROR: Invalid Nonstandard IRQ!");
}
