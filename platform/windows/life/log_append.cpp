// The run log's line appended on Windows (its name in the ANSI code page, as
// every setting's path): a handle opened for appending
// only puts each write at the end as one piece, so lines of nodes that end
// at once never mix.
#include "platform/virtual_pc/os/host_files.h"
#include "platform/windows/api/windows_api.h"
#include "platform/windows/drives/dos_names.h"
#include "platform/windows/links/windows_errors.h"

bool AppendToLog(const std::string& path, const std::string& line, std::string& error)
{
    const HANDLE file = CreateFileW(WideFromSetting(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = WindowsErrorText(GetLastError());
        return false;
    }
    DWORD written = 0;
    const bool wrote = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) != 0;
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (wrote && written == line.size())
        return true;
    error = wrote ? std::string("the disk took only part of the line") : WindowsErrorText(writeError);
    return false;
}
