#include "platform/windows/life/message_copy.h"

#include <cstring>

#include "platform/windows/api/windows_api.h"
#include "platform/virtual_pc/os/process.h"

namespace {

void WriteStandardError(const char* bytes, std::size_t count)
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    std::size_t written = 0;
    while (written < count) {
        DWORD put = 0;
        if (!WriteFile(error, bytes + written, static_cast<DWORD>(count - written), &put, nullptr) || put == 0)
            return;
        written += put;
    }
}

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// A file's volume and 128-bit identity, the information class FileIdInfo
// that Windows 8 added; Wine answers it for the standard handles it makes
// from a Unix program's descriptors, where GetFileInformationByHandle fails.
struct FileIdentity {
    ULONGLONG volume;
    BYTE id[16];
};
constexpr FILE_INFO_BY_HANDLE_CLASS FileIdInfoClass = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);

bool SameFileIdentity(HANDLE one, HANDLE other)
{
    FileIdentity first{}, second{};
    return GetFileInformationByHandleEx(one, FileIdInfoClass, &first, sizeof first) &&
           GetFileInformationByHandleEx(other, FileIdInfoClass, &second, sizeof second) &&
           first.volume == second.volume && std::memcmp(first.id, second.id, sizeof first.id) == 0;
}

// The handle and standard error lead to one place (the console, one file):
// the text is there once already.
bool SamePlaceAsStandardError(HANDLE handle)
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (handle == error || (IsConsole(handle) && IsConsole(error)))
        return true;
    BY_HANDLE_FILE_INFORMATION one{}, other{};
    if (GetFileInformationByHandle(handle, &one) && GetFileInformationByHandle(error, &other))
        return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber && one.nFileIndexHigh == other.nFileIndexHigh &&
               one.nFileIndexLow == other.nFileIndexLow;
    return SameFileIdentity(handle, error);
}

} // namespace

void CopyMessageToStandardError(const uint8_t* bytes, uint16_t count)
{
    WriteStandardError(reinterpret_cast<const char*>(bytes), count);
}

void WindowsCopyReport(const std::string& report, void* output, bool screenShown)
{
    if (screenShown || report.empty() || SamePlaceAsStandardError(output))
        return;
    WriteStandardError(report.data(), report.size());
}
