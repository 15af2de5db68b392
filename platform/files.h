#pragma once
// DOS file services. Names are DOS names (drive letter, backslashes or
// slashes, any case). Every operation returns 0 on success or the run-time
// error number of the failure: the DOS error code (2 file not found, 3 path
// not found, 4 too many open files, 5 access denied, 6 invalid handle, 17 a
// rename to another drive), or CriticalErrorBase plus the code INT 24h
// reports for a failing disk.
#include <stdint.h>

#include "base/short_string.h"
#include "platform/file_codes.h"

// The run-time errors of the text files built on these services: a write
// that did not all reach the disk, a file used that is not open, a number
// text that is not a number.
constexpr uint16_t DiskWriteError = 101;
constexpr uint16_t FileNotOpen = 103;
constexpr uint16_t InvalidNumericFormat = 106;

uint16_t FileOpen(const String& name, FileAccess access, FileHandle& handle);
// Creates the file, or empties an existing one, open for reading and writing.
uint16_t FileCreate(const String& name, FileHandle& handle);
// Reads up to count bytes; done is the number read (0 at the end of the file).
uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done);
// Writes count bytes; done is the number that reached the disk (less on a full disk).
uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done);
// Moves to a byte position counted from the start of the file.
uint16_t FileSeek(FileHandle handle, uint32_t position);
// Moves to the end of the file; length is the position there, the file's length.
uint16_t FileSeekEnd(FileHandle handle, uint32_t& length);
uint16_t FileClose(FileHandle handle);
uint16_t FileErase(const String& name);
uint16_t FileRename(const String& from, const String& to);

// Where the platform erases a file by first moving it aside under a name of
// its own (Windows, so that the name is free at once), a program ended
// between the two leaves the old file there. Puts such a copy back under
// `name`, or erases every one. FileNotFound when there is none; a platform
// that erases in one step never has one.
uint16_t FileSettleAside(const String& name, AsideCopy what);
