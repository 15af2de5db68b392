#pragma once
// The DOS file services on Windows files (platform/files.h says what each
// does and gives): names resolved on the mapped drives, handles from a
// table of DOS's own size.
#include <cstdint>

#include "base/short_string.h"
#include "platform/file_codes.h"
#include "platform/files.h"

uint16_t DriveOpen(const String& name, FileAccess access, FileHandle& handle);
uint16_t DriveCreate(const String& name, FileHandle& handle);
uint16_t DriveRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done);
uint16_t DriveWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done);
uint16_t DriveSeek(FileHandle handle, uint32_t position);
uint16_t DriveSeekEnd(FileHandle handle, uint32_t& length);
uint16_t DriveClose(FileHandle handle);
uint16_t DriveErase(const String& name);
uint16_t DriveRename(const String& from, const String& to);
uint16_t DriveSettleAside(const String& name, AsideCopy what);
