// The settings file on Windows: found beside the configuration file through
// the drives, read whole.
#include "platform/virtual_pc/os/process.h"

#include "platform/virtual_pc/settings/settings.h"

#include "platform/windows/api/windows_api.h"
#include "platform/windows/drives/dos_names.h"
#include "platform/windows/links/windows_errors.h"

namespace {

constexpr DWORD ReadChunk = 4096;

// Resolves the name through the mounted DOS drives. An error, a missing file and a directory all
// give false, with `hostPath` left as it was.
bool FindFile(const std::string& dosName, std::string& hostPath)
{
    const WindowsName found = ResolveDosName(String::From(dosName.c_str()));
    if (found.error != 0 || !found.exists || found.isDirectory)
        return false;
    hostPath = SettingFromWide(found.path);
    return true;
}

// Appends to `text` rather than replacing it, so a read that fails midway leaves the earlier
// chunks there. `reason` is set only on failure.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& reason)
{
    const HANDLE file = CreateFileW(WideFromSetting(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = WindowsErrorText(GetLastError());
        return false;
    }
    char buffer[ReadChunk];
    DWORD got = 0;
    bool read;
    // End of file is a successful read of zero bytes: the loop then stops with `read` still true,
    // while a failed read stops it with false.
    while ((read = ReadFile(file, buffer, ReadChunk, &got, nullptr) != 0) && got > 0)
        text.append(buffer, got);
    if (!read)
        reason = WindowsErrorText(GetLastError());
    CloseHandle(file);
    return read;
}

} // namespace

ProgramSettings LoadSettings(const std::vector<std::string>& arguments, std::string& error)
{
    // FindFile depends on the drives, so the mounting callback has to run before a name is looked
    // up.
    const SettingsFileAccess access{[](const ProgramSettings& environment) { MountDrives(environment.drives); },
                                    FindFile, ReadWholeFile};
    return LoadSettings(arguments, access, error);
}
