// The file services of the core on the virtual PC: DOS names on the drives
// that the settings map, on the system's files (os/host_files.h).
#include "platform/files.h"

#include "platform/virtual_pc/os/host_files.h"

uint16_t FileOpen(const String& name, FileAccess access, FileHandle& handle) { return DriveOpen(name, access, handle); }

uint16_t FileCreate(const String& name, FileHandle& handle) { return DriveCreate(name, handle); }

uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done)
{
    return DriveRead(handle, buffer, count, done);
}

uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done)
{
    return DriveWrite(handle, buffer, count, done);
}

uint16_t FileSeek(FileHandle handle, uint32_t position) { return DriveSeek(handle, position); }

uint16_t FileSeekEnd(FileHandle handle, uint32_t& length) { return DriveSeekEnd(handle, length); }

uint16_t FileClose(FileHandle handle) { return DriveClose(handle); }

uint16_t FileErase(const String& name) { return DriveErase(name); }

uint16_t FileRename(const String& from, const String& to) { return DriveRename(from, to); }

uint16_t FileSettleAside(const String& name, AsideCopy what) { return DriveSettleAside(name, what); }
