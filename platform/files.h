#pragma once
// DOS file services. Names are DOS names (drive letter, backslashes or
// slashes, any case). Every operation returns 0 on success or the run-time
// error number of the failure: the DOS error code (2 file not found, 3 path
// not found, 4 too many open files, 5 access denied, 6 invalid handle), or
// CriticalErrorBase plus the DOS critical-error code for a failing disk.
#include <stdint.h>

#include "base/short_string.h"

using FileHandle = uint16_t;

namespace DosError {
constexpr uint16_t None = 0;
constexpr uint16_t FileNotFound = 2;
constexpr uint16_t PathNotFound = 3;
constexpr uint16_t TooManyOpenFiles = 4;
constexpr uint16_t AccessDenied = 5;
constexpr uint16_t InvalidHandle = 6;
constexpr uint16_t CriticalErrorBase = 150;
constexpr uint16_t DriveNotReady = CriticalErrorBase + 2;
} // namespace DosError

enum class FileAccess : uint8_t { Read, ReadWrite };

uint16_t FileOpen(const String& name, FileAccess access, FileHandle& handle);
// Creates the file, or empties an existing one, open for reading and writing.
uint16_t FileCreate(const String& name, FileHandle& handle);
// Reads up to count bytes; done is the number read (0 at the end of the file).
uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done);
// Writes count bytes; done is the number that reached the disk (less on a full disk).
uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done);
// Moves to a byte position counted from the start of the file.
uint16_t FileSeek(FileHandle handle, uint32_t position);
uint16_t FileClose(FileHandle handle);
uint16_t FileErase(const String& name);
uint16_t FileRename(const String& from, const String& to);
