#pragma once
// DOS names to Windows paths. A drive letter from the settings is a Windows
// directory (VELLAMORE_DRIVE_R=C:\WC30): "." and ".." are resolved in the
// name itself and never climb above that directory. A drive that is not
// mapped is the Windows drive of that letter, and a name without a drive
// is relative to the program's current directory, as Windows has them.
// Windows itself matches names without regard to case.
#include <cstdint>
#include <map>
#include <string>

#include "base/short_string.h"

struct WindowsName {
    // 0, or the DOS error that stops the name before its last component:
    // 3 for an empty name or a directory that is missing or no directory.
    uint16_t error = 0;
    char drive = 'C';
    // The drive is a directory the settings map (not Windows's own drive).
    bool mappedDrive = false;
    std::wstring path;
    bool exists = false;
    bool isDirectory = false;
    bool readOnly = false;
    // Something DOS knows no file of: a device such as NUL or COM1, or a
    // reparse point (a link or junction). Every file operation on it is
    // refused with access denied.
    bool foreign = false;
};

using DriveMap = std::map<char, std::string>;
// Maps the drives (from the settings); replaces the earlier map.
void MountDrives(const DriveMap& drives);

WindowsName ResolveDosName(const String& name);

// A setting's text (a directory, a file's name) as a Windows path, and back:
// settings are in the system's code page.
std::wstring WideFromSetting(const std::string& text);
std::string SettingFromWide(const std::wstring& wide);

// For the sysop, when the last name resolved was stopped by a missing
// directory: one line naming the DOS name, the Windows path looked for and
// the setting that maps the drive. Empty otherwise.
std::string MissingPathNote();
