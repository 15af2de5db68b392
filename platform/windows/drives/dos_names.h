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
#include "platform/virtual_pc/drives/dos_file_rules.h"
#include "platform/virtual_pc/os/host_files.h"

// A device such as NUL or COM1, or a reparse point (a link or junction),
// is foreign; isLink stays false.
struct WindowsName : DosNameFacts {
    std::wstring path;
};

// MountDrives and MissingPathNote (os/host_files.h) are defined beside this.
WindowsName ResolveDosName(const String& name);

// A setting's text (a directory, a file's name) as a Windows path, and back:
// settings are in the system's code page.
std::wstring WideFromSetting(const std::string& text);
std::string SettingFromWide(const std::wstring& wide);
