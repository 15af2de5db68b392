#include "platform/windows/life/message_copy.h"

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

// The handle and standard error lead to one place (the console, one file):
// the text is there once already.
bool SamePlaceAsStandardError(HANDLE handle)
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (handle == error || (IsConsole(handle) && IsConsole(error)))
        return true;
    BY_HANDLE_FILE_INFORMATION one{}, other{};
    return GetFileInformationByHandle(handle, &one) && GetFileInformationByHandle(error, &other) &&
           one.dwVolumeSerialNumber == other.dwVolumeSerialNumber && one.nFileIndexHigh == other.nFileIndexHigh &&
           one.nFileIndexLow == other.nFileIndexLow;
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
