// The seven line-oriented drop files. Each format is a table of rows, one row
// per line or run of skipped lines, in the order of the file; one small
// interpreter runs a table against the file.
#include <stddef.h>
#include <stdint.h>

#include "base/door_info.h"
#include "base/string_helpers.h"
#include "setup/door32_line.h"
#include "setup/drop_file_report.h"
#include "setup/drop_files.h"
#include "setup/number_syntax.h"
#include "setup/text_file.h"

namespace {

enum class Step : uint8_t { Text, Number, Skip };

enum class Field : uint8_t {
    None,
    FullName,
    Alias,
    Location,
    Phone,
    AnsiEnabled,
    ErrorCorrected,
    SecurityLevel,
    MinutesLeft,
    NodeNumber,
    ComPort,
    BaudRate,
};

enum class Rule : uint8_t {
    AsRead,            // the text, or the number (16-bit fields keep its low 16 bits)
    WithAlias,         // the text, and Alias becomes a copy of it
    HoldFirstName,     // the text is kept for the next row
    FirstBlankLast,    // held text, one blank, this text; Alias becomes a copy
    PortDigit,         // the 4th character alone, or a bare digit: "0".."9" give 0..9, anything else 0
    RateCode,          // CALLINFO.BBS rate code 0..6
    SecondsToMinutes,  // whole seconds (a decimal fraction dropped) stored in 16 bits, then divided by 60
    NumberWhenPort,    // read only when ComPort is not 0; otherwise 0 and the line passed over
    TrueWhen,          // the flag is whether the text equals the keyword
    TrueWhenEither,    // the flag is whether the text equals the keyword or the second one
    SetWhen,           // the flag becomes true when the text equals the keyword
    SetUnless,         // the flag becomes true unless the text equals the keyword
    TrueFromOne,       // the flag is whether the number is 1 or more
    HoldCommType,      // DOOR32.SYS comm type, kept for the line's hand-over
    HoldHandle,        // DOOR32.SYS handle, kept likewise; a local call passes the line over
    HoldBbsName,       // DOOR32.SYS BBS name, kept for the line's hand-over
};

struct Row {
    uint8_t firstLine;
    uint8_t lastLine;
    Step step;
    Field field;
    Rule rule;
    const char* keyword;
    const char* secondKeyword = nullptr;
};

constexpr Row Text(uint8_t line, Field field, Rule rule = Rule::AsRead, const char* keyword = nullptr)
{
    return Row{line, line, Step::Text, field, rule, keyword};
}

constexpr Row TextEither(uint8_t line, Field field, const char* keyword, const char* secondKeyword)
{
    return Row{line, line, Step::Text, field, Rule::TrueWhenEither, keyword, secondKeyword};
}

constexpr Row Number(uint8_t line, Field field, Rule rule = Rule::AsRead)
{
    return Row{line, line, Step::Number, field, rule, nullptr};
}

constexpr Row Skip(uint8_t firstLine, uint8_t lastLine)
{
    return Row{firstLine, lastLine, Step::Skip, Field::None, Rule::AsRead, nullptr};
}

// What a row keeps for a later row or for the end of the reading.
struct HeldValues {
    String firstName;
    int32_t commType = 0;
    int32_t handle = 0;
    String bbsName;
};

// The case a reader spells its file's name in when it looks for the file and
// when it opens it. Names are matched without regard to case, so the
// spelling shows only where a directory holds two files whose names differ
// in case alone: the exact match is taken.
enum class Spelling : uint8_t { Lower, Upper };

struct LineDropFile {
    const char* name; // upper case, as the reports show it
    // Where the name holds its node's digit: BBSes that write one file a
    // node name node n's DORINFOn.DEF. 0 for a name without one.
    uint8_t nodeDigitAt;
    Spelling looked;
    Spelling opened;
    const char* readFailedText;
    const char* afterName; // what follows the name in the read-failure report
    const Row* rows;
    uint8_t rowCount;
    // Runs after a reading without failure; false makes it a read failure.
    bool (*takeLine)(int32_t commType, int32_t handle, const String& bbsName) = nullptr;
};

// DOOR.SYS; lines from 39 on are not read.
constexpr Row DoorSysRows[] = {
    Text(1, Field::ComPort, Rule::PortDigit),
    Number(2, Field::BaudRate, Rule::NumberWhenPort),
    Skip(3, 3),
    Number(4, Field::NodeNumber),
    Skip(5, 9),
    Text(10, Field::FullName),
    Text(11, Field::Location),
    Text(12, Field::Phone),
    Skip(13, 14),
    Number(15, Field::SecurityLevel),
    Skip(16, 18),
    Number(19, Field::MinutesLeft),
    Text(20, Field::AnsiEnabled, Rule::TrueWhen, "GR"),
    Skip(21, 35),
    Text(36, Field::Alias),
    Skip(37, 37),
    Text(38, Field::ErrorCorrected, Rule::SetWhen, "Y"),
};

// DORINFO1.DEF; lines from 13 on are not read.
constexpr Row Dorinfo1DefRows[] = {
    Skip(1, 3),
    Text(4, Field::ComPort, Rule::PortDigit),
    Number(5, Field::BaudRate),
    Skip(6, 6),
    Text(7, Field::None, Rule::HoldFirstName),
    Text(8, Field::FullName, Rule::FirstBlankLast),
    Text(9, Field::Location),
    // "1" is ANSI colour; RBBS-PC and ENiGMA write "2" for ANSI colour too.
    TextEither(10, Field::AnsiEnabled, "1", "2"),
    Number(11, Field::SecurityLevel),
    Number(12, Field::MinutesLeft),
};

// CALLINFO.BBS; lines from 36 on are not read.
constexpr Row CallinfoBbsRows[] = {
    Text(1, Field::FullName, Rule::WithAlias),
    Text(2, Field::BaudRate, Rule::RateCode),
    Text(3, Field::Location),
    Number(4, Field::SecurityLevel),
    Number(5, Field::MinutesLeft),
    Text(6, Field::AnsiEnabled, Rule::TrueWhen, "COLOR"),
    Skip(7, 16),
    Text(17, Field::Phone),
    Skip(18, 28),
    Text(29, Field::ComPort, Rule::PortDigit),
    Skip(30, 32),
    Text(33, Field::ErrorCorrected, Rule::SetUnless, "Normal Connection"),
    Skip(34, 34),
    Number(35, Field::NodeNumber),
};

// SFDOORS.DAT; lines from 25 on are not read.
constexpr Row SfdoorsDatRows[] = {
    Skip(1, 1),
    Text(2, Field::FullName, Rule::WithAlias),
    Skip(3, 4),
    Number(5, Field::BaudRate),
    Number(6, Field::ComPort),
    Number(7, Field::MinutesLeft),
    Skip(8, 9),
    Text(10, Field::AnsiEnabled, Rule::TrueWhen, "TRUE"),
    Number(11, Field::SecurityLevel),
    Skip(12, 20),
    Text(21, Field::ErrorCorrected, Rule::SetWhen, "TRUE"),
    Skip(22, 23),
    Number(24, Field::NodeNumber),
};

// CHAIN.TXT; lines from 22 on are not read.
constexpr Row ChainTxtRows[] = {
    Skip(1, 1),
    Text(2, Field::Alias),
    Text(3, Field::FullName),
    Skip(4, 10),
    Number(11, Field::SecurityLevel),
    Skip(12, 13),
    Text(14, Field::AnsiEnabled, Rule::TrueWhen, "1"),
    Skip(15, 15),
    Number(16, Field::MinutesLeft, Rule::SecondsToMinutes),
    Skip(17, 19),
    Number(20, Field::BaudRate),
    Number(21, Field::ComPort),
};

// TRIBBS.SYS; lines from 20 on are not read.
constexpr Row TribbsSysRows[] = {
    Skip(1, 1),
    Text(2, Field::FullName),
    Skip(3, 3),
    Number(4, Field::SecurityLevel),
    Skip(5, 5),
    Text(6, Field::AnsiEnabled, Rule::TrueWhen, "Y"),
    Number(7, Field::MinutesLeft),
    Skip(8, 10),
    Number(11, Field::NodeNumber),
    Number(12, Field::ComPort),
    Number(13, Field::BaudRate),
    Skip(14, 15),
    Text(16, Field::ErrorCorrected, Rule::SetWhen, "Y"),
    Skip(17, 18),
    Text(19, Field::Alias),
};

// DOOR32.SYS; lines from 12 on are not read. Line 4 is the BBS's name,
// which tells what the handed-over socket speaks; line 5 the caller's
// record number, which the door does not use.
constexpr Row Door32SysRows[] = {
    Number(1, Field::None, Rule::HoldCommType),
    Number(2, Field::None, Rule::HoldHandle),
    Number(3, Field::BaudRate),
    Text(4, Field::None, Rule::HoldBbsName),
    Skip(5, 5),
    Text(6, Field::FullName),
    Text(7, Field::Alias),
    Number(8, Field::SecurityLevel),
    Number(9, Field::MinutesLeft),
    Number(10, Field::AnsiEnabled, Rule::TrueFromOne),
    Number(11, Field::NodeNumber),
};

constexpr bool IsTextField(Field field)
{
    return field == Field::FullName || field == Field::Alias || field == Field::Location || field == Field::Phone;
}

constexpr bool IsFlagField(Field field) { return field == Field::AnsiEnabled || field == Field::ErrorCorrected; }

constexpr bool IsNumberField(Field field)
{
    return field == Field::SecurityLevel || field == Field::MinutesLeft || field == Field::NodeNumber
           || field == Field::ComPort || field == Field::BaudRate;
}

// Whether a row's step, field and rule belong together.
constexpr bool RowIsSound(const Row& row)
{
    switch (row.step) {
    case Step::Skip:
        return row.field == Field::None && row.firstLine <= row.lastLine;
    case Step::Number:
        if (row.firstLine != row.lastLine)
            return false;
        switch (row.rule) {
        case Rule::AsRead:
            return IsNumberField(row.field);
        case Rule::SecondsToMinutes:
            return row.field == Field::MinutesLeft;
        case Rule::NumberWhenPort:
            return row.field == Field::BaudRate;
        case Rule::TrueFromOne:
            return row.field == Field::AnsiEnabled;
        case Rule::HoldCommType:
        case Rule::HoldHandle:
            return row.field == Field::None;
        default:
            return false;
        }
    case Step::Text:
        if (row.firstLine != row.lastLine)
            return false;
        switch (row.rule) {
        case Rule::AsRead:
            return IsTextField(row.field);
        case Rule::WithAlias:
        case Rule::FirstBlankLast:
            return row.field == Field::FullName;
        case Rule::HoldFirstName:
        case Rule::HoldBbsName:
            return row.field == Field::None;
        case Rule::PortDigit:
            return row.field == Field::ComPort;
        case Rule::RateCode:
            return row.field == Field::BaudRate;
        case Rule::TrueWhen:
        case Rule::SetWhen:
        case Rule::SetUnless:
            return IsFlagField(row.field) && row.keyword != nullptr;
        case Rule::TrueWhenEither:
            return IsFlagField(row.field) && row.keyword != nullptr && row.secondKeyword != nullptr;
        default:
            return false;
        }
    }
    return false;
}

// A table starts at line 1, every row follows on from the one before, and
// each row is sound.
template <size_t Count>
constexpr bool TableIsSound(const Row (&rows)[Count])
{
    uint8_t nextLine = 1;
    for (const Row& row : rows) {
        if (row.firstLine != nextLine || !RowIsSound(row))
            return false;
        nextLine = static_cast<uint8_t>(row.lastLine + 1);
    }
    return true;
}

static_assert(TableIsSound(DoorSysRows));
static_assert(TableIsSound(Dorinfo1DefRows));
static_assert(TableIsSound(CallinfoBbsRows));
static_assert(TableIsSound(SfdoorsDatRows));
static_assert(TableIsSound(ChainTxtRows));
static_assert(TableIsSound(TribbsSysRows));
static_assert(TableIsSound(Door32SysRows));

template <size_t Count>
constexpr uint8_t RowCount(const Row (&)[Count])
{
    return static_cast<uint8_t>(Count);
}

String& TextField(Field field)
{
    switch (field) {
    case Field::Alias:
        return DoorInfo.Alias;
    case Field::Location:
        return DoorInfo.Location;
    case Field::Phone:
        return DoorInfo.Phone;
    default:
        return DoorInfo.FullName;
    }
}

bool& FlagField(Field field)
{
    if (field == Field::ErrorCorrected)
        return DoorInfo.ErrorCorrected;
    return DoorInfo.AnsiEnabled;
}

void StoreNumber(Field field, int32_t value)
{
    switch (field) {
    case Field::SecurityLevel:
        DoorInfo.SecurityLevel = Low16(value);
        return;
    case Field::MinutesLeft:
        DoorInfo.MinutesLeft = Low16(value);
        return;
    case Field::NodeNumber:
        DoorInfo.NodeNumber = Low16(value);
        return;
    case Field::ComPort:
        DoorInfo.ComPort = Low16(value);
        return;
    case Field::BaudRate:
        DoorInfo.BaudRate = value;
        return;
    default:
        return;
    }
}

constexpr uint8_t PortDigitIndex = 3;

int16_t DigitValue(uint8_t ch)
{
    if (ch < '0' || ch > '9')
        return 0;
    return static_cast<int16_t>(ch - '0');
}

// The port of a text such as "COM1:", or of a bare digit ("1", as WWIV
// writes CALLINFO.BBS). Any other line too short to hold a 4th character
// names no port.
int16_t PortDigit(const String& line)
{
    if (line.length == 1)
        return DigitValue(line[0]);
    if (line.length <= PortDigitIndex)
        return 0;
    return DigitValue(line[PortDigitIndex]);
}

// CALLINFO.BBS line 2. Synchronet writes code 6 for 38400, a rate the
// older table has no code for. Any other code leaves BaudRate as it was.
void ApplyRateCode(const String& line)
{
    int32_t code = 0;
    TextToNumber(line, code); // a line that is no number is code 0
    switch (Low16(code)) {
    case 0:
        DoorInfo.BaudRate = 2400;
        return;
    case 1:
        DoorInfo.BaudRate = 300;
        return;
    case 2:
        DoorInfo.BaudRate = 1200;
        return;
    case 3:
        DoorInfo.BaudRate = 9600;
        return;
    case 4:
        DoorInfo.BaudRate = 19200;
        return;
    case 5:
        DoorInfo.BaudRate = 0;
        return;
    case 6:
        DoorInfo.BaudRate = 38400;
        return;
    default:
        return;
    }
}

void ApplyText(const Row& row, const String& line, HeldValues& held)
{
    switch (row.rule) {
    case Rule::AsRead:
        TextField(row.field) = line;
        return;
    case Rule::WithAlias:
        DoorInfo.FullName = line;
        DoorInfo.Alias = DoorInfo.FullName;
        return;
    case Rule::HoldFirstName:
        held.firstName = line;
        return;
    case Rule::HoldBbsName:
        held.bbsName = line;
        return;
    case Rule::FirstBlankLast:
        DoorInfo.FullName = held.firstName;
        DoorInfo.FullName.Append(' ');
        DoorInfo.FullName.Append(line);
        DoorInfo.Alias = DoorInfo.FullName;
        return;
    case Rule::PortDigit:
        DoorInfo.ComPort = PortDigit(line);
        return;
    case Rule::RateCode:
        ApplyRateCode(line);
        return;
    case Rule::TrueWhen:
        FlagField(row.field) = line.Equals(row.keyword);
        return;
    case Rule::TrueWhenEither:
        FlagField(row.field) = line.Equals(row.keyword) || line.Equals(row.secondKeyword);
        return;
    case Rule::SetWhen:
        if (line.Equals(row.keyword))
            FlagField(row.field) = true;
        return;
    case Rule::SetUnless:
        if (!line.Equals(row.keyword))
            FlagField(row.field) = true;
        return;
    default:
        return;
    }
}

void ApplyNumber(const Row& row, TextReader& reader, HeldValues& held)
{
    switch (row.rule) {
    case Rule::HoldCommType:
        held.commType = TextReadNumber(reader);
        return;
    case Rule::HoldHandle:
        if (held.commType == Door32CommType::Local) {
            TextSkipLine(reader);
            return;
        }
        held.handle = TextReadNumber(reader);
        return;
    case Rule::TrueFromOne:
        FlagField(row.field) = TextReadNumber(reader) >= 1;
        return;
    case Rule::NumberWhenPort:
        if (DoorInfo.ComPort == 0) {
            StoreNumber(row.field, 0);
            TextSkipLine(reader);
            return;
        }
        StoreNumber(row.field, TextReadNumber(reader));
        return;
    case Rule::SecondsToMinutes: {
        // WWIV writes the seconds with two decimals.
        const int16_t seconds = Low16(TextReadWholePart(reader));
        // Signed 16-bit division: the quotient goes toward zero.
        DoorInfo.MinutesLeft = static_cast<int16_t>(seconds / 60);
        return;
    }
    default:
        StoreNumber(row.field, TextReadNumber(reader));
        if (row.field == Field::NodeNumber && reader.numberFound)
            DropFileRead.namesNode = true;
        return;
    }
}

void RunRow(const Row& row, TextReader& reader, HeldValues& held)
{
    switch (row.step) {
    case Step::Skip:
        for (uint16_t line = row.firstLine; line <= row.lastLine; ++line)
            TextSkipLine(reader);
        return;
    case Step::Number:
        ApplyNumber(row, reader, held);
        return;
    case Step::Text: {
        String line;
        TextReadString(reader, line);
        ApplyText(row, line, held);
        return;
    }
    }
}

String PathInDropDirectory(const char* fileName, Spelling spelling)
{
    const String name = String::From(fileName);
    String path = DoorInfo.DropPath;
    path.Append(spelling == Spelling::Lower ? LowerCase(name) : name);
    return path;
}

// Room for the longest name of a drop file, "DORINFO1.DEF", and its end.
constexpr uint8_t FileNameCapacity = 16;

constexpr uint8_t NameLength(const char* name)
{
    uint8_t length = 0;
    while (name[length] != '\0')
        ++length;
    return length;
}

// When node 1's file is missing, the one other node's file the directory
// holds (DORINFO2.DEF to DORINFO9.DEF) is the caller's, and names the node.
// With none, or with several, there is no telling whose call it is.
bool FindNodeFile(const LineDropFile& format, char (&name)[FileNameCapacity])
{
    if (format.nodeDigitAt == 0)
        return false;
    char found = 0;
    for (char digit = '2'; digit <= '9'; ++digit) {
        name[format.nodeDigitAt] = digit;
        if (!FileExists(PathInDropDirectory(name, format.looked)))
            continue;
        if (found != 0)
            return false;
        found = digit;
    }
    if (found == 0)
        return false;
    name[format.nodeDigitAt] = found;
    DoorInfo.NodeNumber = static_cast<int16_t>(found - '0');
    DropFileRead.namesNode = true;
    return true;
}

void ReadLineDropFile(const LineDropFile& format)
{
    char name[FileNameCapacity] = {};
    for (uint8_t i = 0; format.name[i] != '\0'; ++i)
        name[i] = format.name[i];
    // A file looked for under the name it is opened by is looked for by
    // opening it: an open that fails is a file that is not there.
    TextReader reader;
    const bool openedAsLooked = format.looked == format.opened;
    if (!openedAsLooked || TextOpen(reader, PathInDropDirectory(name, format.opened)) != DosError::None) {
        const bool found = !openedAsLooked && FileExists(PathInDropDirectory(name, format.looked));
        if (!found && !FindNodeFile(format, name))
            ReportDropFileMissing(format.name);
        if (TextOpen(reader, PathInDropDirectory(name, format.opened)) != DosError::None)
            ReportDropFileOpenFailed(name);
    }

    DropFileRead.name = String::From(name);
    HeldValues held;
    for (uint8_t i = 0; i < format.rowCount; ++i)
        RunRow(format.rows[i], reader, held);

    const bool stepFailed = TextTakeError(reader) != 0;
    const bool closeFailed = TextClose(reader) != DosError::None;
    if (stepFailed || closeFailed)
        ReportDropFileReadFailed(format.readFailedText, name, format.afterName);
    if (format.takeLine != nullptr && !format.takeLine(held.commType, held.handle, held.bbsName))
        ReportDropFileReadFailed(format.readFailedText, name, format.afterName);
}

constexpr LineDropFile DoorSys{
    "DOOR.SYS", 0, Spelling::Lower, Spelling::Lower, " ERROR: Could not read from file: ", "",
    DoorSysRows, RowCount(DoorSysRows)};

constexpr uint8_t DorinfoNodeDigit = 7;

constexpr LineDropFile Dorinfo1Def{
    "DORINFO1.DEF", DorinfoNodeDigit, Spelling::Lower, Spelling::Lower, ErrorReadingFrom, "",
    Dorinfo1DefRows, RowCount(Dorinfo1DefRows)};

constexpr LineDropFile CallinfoBbs{
    "CALLINFO.BBS", 0, Spelling::Lower, Spelling::Lower, ErrorReadingFrom, "!",
    CallinfoBbsRows, RowCount(CallinfoBbsRows)};

constexpr LineDropFile SfdoorsDat{
    "SFDOORS.DAT", 0, Spelling::Lower, Spelling::Lower, ErrorReadingFrom, "!",
    SfdoorsDatRows, RowCount(SfdoorsDatRows)};

constexpr LineDropFile ChainTxt{
    "CHAIN.TXT", 0, Spelling::Upper, Spelling::Upper, ErrorReadingFrom, "!",
    ChainTxtRows, RowCount(ChainTxtRows)};

// TRIBBS.SYS is the one file looked for in lower case and then opened in
// upper case: in a directory with both a tribbs.sys and a TRIBBS.SYS, the
// door finds the first and reads the second.
constexpr LineDropFile TribbsSys{
    "TRIBBS.SYS", 0, Spelling::Lower, Spelling::Upper, ErrorReadingFrom, "!",
    TribbsSysRows, RowCount(TribbsSysRows)};

constexpr LineDropFile Door32Sys{
    "DOOR32.SYS", 0, Spelling::Lower, Spelling::Lower, ErrorReadingFrom, "!",
    Door32SysRows, RowCount(Door32SysRows), TakeDoor32Line};

constexpr bool NameFits(const LineDropFile& format) { return NameLength(format.name) < FileNameCapacity; }

static_assert(NameFits(DoorSys) && NameFits(Dorinfo1Def) && NameFits(CallinfoBbs) && NameFits(SfdoorsDat)
              && NameFits(ChainTxt) && NameFits(TribbsSys) && NameFits(Door32Sys));

} // namespace

void ReadDoorSys() { ReadLineDropFile(DoorSys); }

void ReadDorinfo1Def() { ReadLineDropFile(Dorinfo1Def); }

void ReadCallinfoBbs() { ReadLineDropFile(CallinfoBbs); }

void ReadSfdoorsDat() { ReadLineDropFile(SfdoorsDat); }

void ReadChainTxt() { ReadLineDropFile(ChainTxt); }

void ReadTribbsSys() { ReadLineDropFile(TribbsSys); }

void ReadDoor32Sys() { ReadLineDropFile(Door32Sys); }
