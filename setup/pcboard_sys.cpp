// PCBOARD.SYS, one 128-byte record about the call, and the caller's record
// in the BBS user file USERS, 400 bytes a record.
#include <stdint.h>

#include "base/control_codes.h"
#include "base/door_info.h"
#include "base/string_helpers.h"
#include "platform/files.h"
#include "setup/drop_file_report.h"
#include "setup/drop_files.h"
#include "setup/number_syntax.h"

namespace {

constexpr uint16_t PcboardRecordSize = 128;
constexpr uint16_t UsersRecordSize = 400;

namespace PcboardOffset {
constexpr uint16_t ErrorCorrected = 10;
constexpr uint16_t Graphics = 11;
constexpr uint16_t ConnectRate = 18;
constexpr uint8_t ConnectRateWidth = 5;
constexpr uint16_t UserRecord = 23;
constexpr uint16_t FullName = 84;
constexpr uint8_t FullNameWidth = 25;
constexpr uint16_t MinutesLeft = 109;
constexpr uint16_t NodeNumber = 111;
constexpr uint16_t ComPort = 125;
} // namespace PcboardOffset

namespace UsersOffset {
constexpr uint16_t Location = 25;
constexpr uint8_t LocationWidth = 24;
constexpr uint16_t Phone = 61;
constexpr uint8_t PhoneWidth = 13;
constexpr uint16_t SecurityLevel = 107;
} // namespace UsersOffset

constexpr uint8_t ErrorCorrectedMark = '1';
constexpr uint8_t GraphicsMark = 'Y';

enum class RecordRead : uint8_t { Done, OpenFailed, ReadFailed };

// Reads exactly `size` bytes at `position` (counted in records) of a file
// opened for reading and writing. A negative position, or a record that
// does not lie wholly inside the file, fails the read.
RecordRead ReadRecord(const String& name, int16_t position, uint16_t size, uint8_t* record)
{
    FileHandle handle = 0;
    if (FileOpen(name, FileAccess::ReadWrite, handle) != DosError::None)
        return RecordRead::OpenFailed;

    bool failed = position < 0;
    if (!failed)
        failed = FileSeek(handle, static_cast<uint32_t>(position) * size) != DosError::None;
    uint16_t got = 0;
    while (!failed && got < size) {
        uint16_t done = 0;
        if (FileRead(handle, record + got, static_cast<uint16_t>(size - got), done) != DosError::None || done == 0)
            failed = true;
        got = static_cast<uint16_t>(got + done);
    }
    if (FileClose(handle) != DosError::None)
        failed = true;
    return failed ? RecordRead::ReadFailed : RecordRead::Done;
}

uint16_t Word(const uint8_t* record, uint16_t offset)
{
    return static_cast<uint16_t>(record[offset] | (record[offset + 1] << 8));
}

String TrimmedText(const uint8_t* record, uint16_t offset, uint8_t width)
{
    String text;
    text.Append(record + offset, width);
    TrimSpaces(text);
    return text;
}

// A PCBOARD.SYS text field ends at a NUL: some BBSes write C strings into
// the record (WWIV's rate "3840" and a NUL, its name padded with NULs).
String PcboardText(const uint8_t* record, uint16_t offset, uint8_t width)
{
    uint8_t length = 0;
    while (length < width && record[offset + length] != 0)
        ++length;
    return TrimmedText(record, offset, length);
}

String DropFileName(const char* fileName)
{
    String name = DoorInfo.DropPath;
    name.Append(fileName);
    return name;
}

// The rate field is a whole number or a local call; it never fails.
int32_t ConnectRate(const uint8_t* pcboard)
{
    const String text = PcboardText(pcboard, PcboardOffset::ConnectRate, PcboardOffset::ConnectRateWidth);
    int32_t rate = 0;
    ParseNumber(text.chars, text.length, rate);
    return rate;
}

} // namespace

void ReadPcboardSys()
{
    if (!FileExists(DropFileName("pcboard.sys")))
        ReportDropFileMissing("PCBOARD.SYS");
    if (!FileExists(DropFileName("USERS")))
        ReportDropFileMissing("USERS");

    uint8_t pcboard[PcboardRecordSize];
    switch (ReadRecord(DropFileName("pcboard.sys"), 0, PcboardRecordSize, pcboard)) {
    case RecordRead::OpenFailed:
        ReportDropFileOpenFailed("PCBOARD.SYS");
    case RecordRead::ReadFailed:
        ReportDropFileReadFailed(ErrorReadingFrom, "PCBOARD.SYS", "!");
    case RecordRead::Done:
        break;
    }

    // The record number counts from 1; the position is taken in 16 bits,
    // so a number of 0 gives -1 and one above 32768 a negative position.
    const int16_t position = Low16(static_cast<int32_t>(Word(pcboard, PcboardOffset::UserRecord)) - 1);
    uint8_t user[UsersRecordSize];
    switch (ReadRecord(DropFileName("users"), position, UsersRecordSize, user)) {
    case RecordRead::OpenFailed:
        ReportDropFileOpenFailed("USERS");
    case RecordRead::ReadFailed:
        ReportDropFileReadFailed(ErrorReadingFrom, "USERS", "!");
    case RecordRead::Done:
        break;
    }

    DoorInfo.ComPort = static_cast<int16_t>(pcboard[PcboardOffset::ComPort] - '0');
    DoorInfo.ErrorCorrected = pcboard[PcboardOffset::ErrorCorrected] == ErrorCorrectedMark;
    DoorInfo.NodeNumber = pcboard[PcboardOffset::NodeNumber];
    DropFileRead.name = String::From("PCBOARD.SYS");
    DropFileRead.namesNode = true;
    DoorInfo.BaudRate = ConnectRate(pcboard);
    DoorInfo.FullName = PcboardText(pcboard, PcboardOffset::FullName, PcboardOffset::FullNameWidth);
    DoorInfo.Alias = DoorInfo.FullName;
    DoorInfo.Location = TrimmedText(user, UsersOffset::Location, UsersOffset::LocationWidth);
    DoorInfo.AnsiEnabled = pcboard[PcboardOffset::Graphics] == GraphicsMark;
    DoorInfo.SecurityLevel = user[UsersOffset::SecurityLevel];
    DoorInfo.MinutesLeft = static_cast<int16_t>(Word(pcboard, PcboardOffset::MinutesLeft));
    DoorInfo.Phone = TrimmedText(user, UsersOffset::Phone, UsersOffset::PhoneWidth);
}
