// The file services through DOS's handle calls (INT 21h). DOS's own error
// codes come back as they are; a call that a critical error failed (the
// critical-error handler answers "fail") comes back as 150 plus the
// critical-error code.
#include "platform/files.h"

#include "platform/dos/dos_services.h"

namespace {

constexpr uint8_t OpenForReading = 0x00;
constexpr uint8_t OpenForReadingAndWriting = 0x02;
constexpr uint8_t SeekFromStart = 0x00;
constexpr uint8_t SeekFromEnd = 0x02;
constexpr uint16_t NormalAttributes = 0;
// DOS's answer when the critical-error handler failed the call.
constexpr uint16_t FailedByCriticalError = 83;
constexpr uint8_t CriticalCodeMask = 0xFF;

struct DosName {
    char text[DosNameLimit + 1];
};

DosName ToDosName(const String& name)
{
    DosName dos;
    const uint8_t length = DosNameLength(name);
    for (uint8_t i = 0; i < length; ++i)
        dos.text[i] = static_cast<char>(name.chars[i]);
    dos.text[length] = '\0';
    return dos;
}

uint16_t ErrorOf(const Dos::Result& result)
{
    if (!result.failed)
        return DosError::None;
    if (result.ax == FailedByCriticalError)
        return static_cast<uint16_t>(DosError::CriticalErrorBase + (DosCriticalErrorCode & CriticalCodeMask));
    return result.ax;
}

uint16_t Function(uint8_t function, uint8_t subfunction = 0)
{
    return static_cast<uint16_t>((function << 8) | subfunction);
}

uint16_t OpenOrCreate(const Dos::Call& call, FileHandle& handle)
{
    const Dos::Result result = Dos::Int21(call);
    if (!result.failed)
        handle = result.ax;
    return ErrorOf(result);
}

} // namespace

uint16_t FileOpen(const String& name, FileAccess access, FileHandle& handle)
{
    const DosName dos = ToDosName(name);
    Dos::Call call;
    call.ax = Function(Dos::OpenFile, access == FileAccess::Read ? OpenForReading : OpenForReadingAndWriting);
    call.dx = Dos::Offset(dos.text);
    return OpenOrCreate(call, handle);
}

uint16_t FileCreate(const String& name, FileHandle& handle)
{
    const DosName dos = ToDosName(name);
    Dos::Call call;
    call.ax = Function(Dos::CreateFile);
    call.cx = NormalAttributes;
    call.dx = Dos::Offset(dos.text);
    return OpenOrCreate(call, handle);
}

namespace {

// Reads or writes count bytes at the handle's position; done is the number moved.
uint16_t TransferBytes(uint8_t function, FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done)
{
    done = 0;
    Dos::Call call;
    call.ax = Function(function);
    call.bx = handle;
    call.cx = count;
    call.dx = Dos::Offset(buffer);
    const Dos::Result result = Dos::Int21(call);
    if (!result.failed)
        done = result.ax;
    return ErrorOf(result);
}

} // namespace

uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done)
{
    return TransferBytes(Dos::ReadFile, handle, buffer, count, done);
}

uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done)
{
    done = 0;
    // A write of 0 bytes would cut the file at the current position.
    if (count == 0)
        return DosError::None;
    return TransferBytes(Dos::WriteFile, handle, buffer, count, done);
}

uint16_t FileSeek(FileHandle handle, uint32_t position)
{
    Dos::Call call;
    call.ax = Function(Dos::SeekFile, SeekFromStart);
    call.bx = handle;
    call.cx = static_cast<uint16_t>(position >> 16);
    call.dx = static_cast<uint16_t>(position);
    return ErrorOf(Dos::Int21(call));
}

uint16_t FileSeekEnd(FileHandle handle, uint32_t& length)
{
    length = 0;
    Dos::Call call;
    call.ax = Function(Dos::SeekFile, SeekFromEnd);
    call.bx = handle;
    call.cx = 0;
    call.dx = 0;
    const Dos::Result result = Dos::Int21(call);
    if (!result.failed)
        length = static_cast<uint32_t>(result.dx) << 16 | result.ax;
    return ErrorOf(result);
}

uint16_t FileClose(FileHandle handle)
{
    Dos::Call call;
    call.ax = Function(Dos::CloseFile);
    call.bx = handle;
    return ErrorOf(Dos::Int21(call));
}

uint16_t FileErase(const String& name)
{
    const DosName dos = ToDosName(name);
    Dos::Call call;
    call.ax = Function(Dos::EraseFile);
    call.dx = Dos::Offset(dos.text);
    return ErrorOf(Dos::Int21(call));
}

uint16_t FileRename(const String& from, const String& to)
{
    const DosName oldName = ToDosName(from);
    const DosName newName = ToDosName(to);
    Dos::Call call;
    call.ax = Function(Dos::RenameFile);
    call.dx = Dos::Offset(oldName.text);
    call.di = Dos::Offset(newName.text);
    return ErrorOf(Dos::Int21(call));
}

// DOS erases a file in one call: nothing is ever left aside.
uint16_t FileSettleAside(const String&, AsideCopy) { return DosError::FileNotFound; }
