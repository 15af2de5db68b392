#include "platform/windows/life/message_copy.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/virtual_pc/links/open_link.h"
#include "platform/virtual_pc/os/process.h"
#include "platform/windows/api/windows_api.h"
#include "platform/virtual_pc/os/process.h"

namespace {

// Standard error is the caller's line: nothing goes there.
bool standardErrorIsLine = false;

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

bool UsableHandle(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// One object behind the two handles. CompareObjectHandles came with
// Windows 10; where the system lacks it, only one handle counts as one.
bool SameObject(HANDLE one, HANDLE other)
{
    if (!UsableHandle(one) || !UsableHandle(other))
        return false;
    if (one == other)
        return true;
    using CompareHandles = BOOL(WINAPI*)(HANDLE, HANDLE);
    const HMODULE kernel = GetModuleHandleW(L"kernelbase.dll");
    const FARPROC found = kernel != nullptr ? GetProcAddress(kernel, "CompareObjectHandles") : nullptr;
    // FARPROC stands for any function: through void* to the one it is.
    return found != nullptr && reinterpret_cast<CompareHandles>(reinterpret_cast<void*>(found))(one, other);
}

bool IsStandardError(HANDLE line) { return SameObject(line, GetStdHandle(STD_ERROR_HANDLE)); }

bool IsTheLine(const HeldLine& line)
{
    switch (line.kind) {
    case HeldLine::Kind::StandardIo:
        return IsStandardError(GetStdHandle(STD_INPUT_HANDLE)) || IsStandardError(GetStdHandle(STD_OUTPUT_HANDLE));
    case HeldLine::Kind::Descriptor:
        return IsStandardError(LongToHandle(line.descriptor));
    case HeldLine::Kind::None:
    case HeldLine::Kind::Device:
        return false;
    }
    return false;
}

// The C library's standard error keeps its own handle, which may be the
// line's as well and so is never closed: its lines are left out instead,
// and every later GetStdHandle finds NUL.
void TurnStandardErrorAway()
{
    standardErrorIsLine = true;
    const HANDLE nowhere =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, UsableHandle(nowhere) ? nowhere : nullptr);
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

void SysopLine(const char* format, ...)
{
    if (standardErrorIsLine)
        return;
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

void KeepStandardErrorOffTheLines(const std::array<std::string, 4>& comLinks)
{
    for (const std::string& setting : comLinks)
        if (IsTheLine(HeldLineOf(setting))) {
            TurnStandardErrorAway();
            return;
        }
}

void KeepStandardErrorOffTheLine(int handle)
{
    if (!standardErrorIsLine && IsStandardError(LongToHandle(handle)))
        TurnStandardErrorAway();
}
