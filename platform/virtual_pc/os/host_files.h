#pragma once
// The DOS file services on the system's files (platform/files.h says what
// each does and gives): names resolved on the mapped drives, handles from a
// table of DOS's own size. Each system room defines them, deciding what DOS
// allows by drives/dos_file_rules.h.
#include <cstdint>

#include <map>
#include <string>

#include "base/short_string.h"
#include "platform/file_codes.h"

// Drive letter (upper case) to the system's directory, as the settings give it.
using DriveMap = std::map<char, std::string>;
// Maps the drives (at the start, from the settings); replaces the earlier map.
void MountDrives(const DriveMap& drives);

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

// Appends `line` to the file at the system's `path` in one write, so that
// lines of runs that end at once never mix; false with `error` set when it
// cannot (the run log).
bool AppendToLog(const std::string& path, const std::string& line, std::string& error);

// For the sysop, when the last name resolved was stopped by a missing
// directory or an unmapped drive: one line naming the DOS name, the path
// looked for and the setting that maps the drive. Empty otherwise.
std::string MissingPathNote();
