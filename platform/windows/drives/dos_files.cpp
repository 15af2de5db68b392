// The DOS file services on Windows files, through a handle table of our own
// so that handle numbers, their limit and their errors are those of DOS.
//
// DOS puts a file's data and directory entry on the disk when the file is
// closed. So does this program, so that a power cut after it ends cannot
// lose what it wrote: a written file's buffers are flushed at its close,
// and a rename (how the node file is replaced) is written through before
// it returns. A create holds its directory until the file is renamed or
// erased (drives/directory_lock.h), so that two doors on one node give
// back one after the other.
#include "platform/virtual_pc/os/host_files.h"

#include "platform/windows/api/windows_api.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/virtual_pc/drives/dos_handle_table.h"
#include "platform/virtual_pc/drives/dos_transfer.h"
#include "platform/virtual_pc/drives/new_file_names.h"
#include "platform/windows/drives/directory_lock.h"
#include "platform/windows/drives/dos_errors.h"
#include "platform/windows/drives/dos_names.h"

namespace {

// DOS's compatibility mode shares a file with every other program.
constexpr DWORD ShareWithEveryone = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct FileSlot {
    bool open = false;
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool written = false;
};

DosHandleTable<FileSlot> handleTable;
NewFileNames<std::wstring> newFileNames;

uint16_t OpenWindowsFile(const std::wstring& path, DWORD access, DWORD disposition, FileHandle& handle)
{
    FileHandle free;
    if (!handleTable.FindFree(free))
        return DosError::TooManyOpenFiles;
    const HANDLE file = CreateFileW(path.c_str(), access, ShareWithEveryone, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return DosErrorFromWindows(GetLastError(), WindowsOperation::Name);
    // A device in the file's place (NUL, CON, a pipe) is no file of DOS's.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return DosError::AccessDenied;
    }
    handleTable[free] = FileSlot{true, file, false};
    handle = free;
    return DosError::None;
}

std::wstring DirectoryOf(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring(L".") : path.substr(0, separator);
}

std::wstring EntryOf(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

// The directory as the erased names are kept by: Windows matches its
// names without regard to case.
std::wstring DirectoryKey(const std::wstring& path) { return InCapitals(DirectoryOf(path)); }

// An existing entry's name as the directory holds it.
std::wstring NameOnDisk(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return EntryOf(path);
    FindClose(search);
    return found.cFileName;
}

// Where a create or a rename puts a file under a DOS name that no file
// answers: the name this program erased under it in that directory, so
// that a file rewritten through an erase and a rename keeps its name, or
// else on a mapped drive the name in capitals. A file that answers keeps
// its own name.
void PlaceNewFile(WindowsName& file)
{
    if (file.exists)
        return;
    const std::wstring entry = EntryOf(file.path);
    const std::wstring placed = newFileNames.NewEntry(DirectoryKey(file.path), entry, file.mappedDrive);
    file.path.replace(file.path.size() - entry.size(), std::wstring::npos, placed);
}

// Windows keeps the name of a file erased while another program has it
// open until that program closes it, and a rename onto that name fails
// meanwhile: the node file's give-back erases the old file and renames the
// new one into its place while another door may still read the old one.
// The file is first renamed to a name of its own beside it and erased
// there, so that its name is free at once, as DOS and Linux leave it.
const wchar_t* const AsideEnding = L".del";

DWORD EraseFreeingTheName(const std::wstring& path)
{
    const std::wstring away = path + L"." + std::to_wstring(GetCurrentProcessId()) + AsideEnding;
    if (!MoveFileExW(path.c_str(), away.c_str(), 0))
        return DeleteFileW(path.c_str()) ? ERROR_SUCCESS : GetLastError();
    if (DeleteFileW(away.c_str()))
        return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    MoveFileExW(away.c_str(), path.c_str(), 0);
    return error;
}

// The names that EraseFreeingTheName gives `path`'s file aside, of any
// program that was ended between its two steps.
std::vector<std::wstring> AsideCopies(const std::wstring& path)
{
    std::vector<std::wstring> copies;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((path + L".*" + AsideEnding).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return copies;
    const std::wstring directory = DirectoryOf(path);
    do {
        const std::wstring name = found.cFileName;
        const std::wstring stem = name.substr(0, name.size() - std::wcslen(AsideEnding));
        const std::size_t dot = stem.find_last_of(L'.');
        const bool ownName = dot != std::wstring::npos && dot + 1 < stem.size() &&
                             stem.find_first_not_of(L"0123456789", dot + 1) == std::wstring::npos;
        if (ownName && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            copies.push_back(directory + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return copies;
}

// The disk took what it could; DOS reports this as a short count, not an error.
bool DiskIsFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

} // namespace

uint16_t DriveOpen(const String& name, FileAccess access, FileHandle& handle)
{
    WindowsName file = ResolveDosName(name);
    if (file.error != 0)
        return file.error;
    // The name is looked at again once no other program is replacing a
    // file in its directory: it may be between the erase and the rename.
    const DirectoryReadLock directory(DirectoryOf(file.path));
    if (directory.Error() != 0)
        return directory.Error();
    file = ResolveDosName(name);
    if (const uint16_t refused = OpenRefusal(file, access))
        return refused;
    const DWORD rights = access == FileAccess::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    return OpenWindowsFile(file.path, rights, OPEN_EXISTING, handle);
}

uint16_t DriveCreate(const String& name, FileHandle& handle)
{
    WindowsName file = ResolveDosName(name);
    if (file.error != 0)
        return file.error;
    PlaceNewFile(file);
    if (const uint16_t refused = CreateRefusal(file))
        return refused;
    const uint16_t locked = LockDirectoryFor(DirectoryOf(file.path), file.path);
    if (locked != 0)
        return locked;
    const uint16_t error = OpenWindowsFile(file.path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, handle);
    if (error != 0)
        ReleaseDirectoryOf(file.path);
    return error;
}

uint16_t DriveRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done)
{
    done = 0;
    const FileSlot* file = handleTable.Find(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    return TransferInSteps(count, done, [&](uint16_t from, uint16_t& moved) -> uint16_t {
        DWORD got = 0;
        if (!ReadFile(file->handle, buffer + from, count - from, &got, nullptr))
            return DosErrorFromWindows(GetLastError(), WindowsOperation::Read);
        moved = static_cast<uint16_t>(got);
        return DosError::None;
    });
}

uint16_t DriveWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done)
{
    done = 0;
    FileSlot* file = handleTable.Find(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    if (count > 0)
        file->written = true;
    return TransferInSteps(count, done, [&](uint16_t from, uint16_t& moved) -> uint16_t {
        DWORD put = 0;
        if (!WriteFile(file->handle, buffer + from, count - from, &put, nullptr)) {
            const DWORD error = GetLastError();
            if (DiskIsFull(error))
                return DosError::None;
            return DosErrorFromWindows(error, WindowsOperation::Write);
        }
        moved = static_cast<uint16_t>(put);
        return DosError::None;
    });
}

uint16_t DriveSeek(FileHandle handle, uint32_t position)
{
    const FileSlot* file = handleTable.Find(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    LARGE_INTEGER distance{};
    distance.QuadPart = position;
    if (!SetFilePointerEx(file->handle, distance, nullptr, FILE_BEGIN))
        return DosErrorFromWindows(GetLastError(), WindowsOperation::Read);
    return DosError::None;
}

uint16_t DriveSeekEnd(FileHandle handle, uint32_t& length)
{
    length = 0;
    const FileSlot* file = handleTable.Find(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(file->handle, LARGE_INTEGER{}, &end, FILE_END))
        return DosErrorFromWindows(GetLastError(), WindowsOperation::Read);
    // DOS counts a file's length in 32 bits.
    length = static_cast<uint32_t>(std::min<LONGLONG>(end.QuadPart, UINT32_MAX));
    return DosError::None;
}

uint16_t DriveClose(FileHandle handle)
{
    FileSlot* file = handleTable.Find(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    const FileSlot closing = *file;
    *file = FileSlot{};
    DWORD error = ERROR_SUCCESS;
    if (closing.written && !FlushFileBuffers(closing.handle))
        error = GetLastError();
    if (!CloseHandle(closing.handle) && error == ERROR_SUCCESS)
        error = GetLastError();
    return DosErrorFromWindows(error, WindowsOperation::Write);
}

uint16_t DriveErase(const String& name)
{
    const WindowsName file = ResolveDosName(name);
    if (const uint16_t refused = EraseRefusal(file))
        return refused;
    const std::wstring erased = NameOnDisk(file.path);
    const DWORD error = EraseFreeingTheName(file.path);
    if (error != ERROR_SUCCESS)
        return DosErrorFromWindows(error, WindowsOperation::Name);
    newFileNames.NoteErased(DirectoryKey(file.path), erased);
    ReleaseDirectoryOf(file.path);
    return DosError::None;
}

uint16_t DriveRename(const String& from, const String& to)
{
    const WindowsName source = ResolveDosName(from);
    if (const uint16_t refused = RenameSourceRefusal(source))
        return refused;
    WindowsName target = ResolveDosName(to);
    if (target.error != 0)
        return target.error;
    PlaceNewFile(target);
    if (const uint16_t refused = RenameTargetRefusal(source, target))
        return refused;
    if (!MoveFileExW(source.path.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH))
        return DosErrorFromWindows(GetLastError(), WindowsOperation::Name);
    // The renamed file's directory is let go once the new name is on the disk.
    ReleaseDirectoryOf(source.path);
    return DosError::None;
}

uint16_t DriveSettleAside(const String& name, AsideCopy what)
{
    const WindowsName file = ResolveDosName(name);
    if (file.error != 0)
        return file.error;
    const std::vector<std::wstring> copies = AsideCopies(file.path);
    if (copies.empty())
        return DosError::FileNotFound;
    if (what == AsideCopy::PutBack) {
        if (file.exists)
            return DosError::AccessDenied;
        if (!MoveFileExW(copies.front().c_str(), file.path.c_str(), MOVEFILE_WRITE_THROUGH))
            return DosErrorFromWindows(GetLastError(), WindowsOperation::Name);
        return DosError::None;
    }
    for (const std::wstring& copy : copies)
        if (!DeleteFileW(copy.c_str()))
            return DosErrorFromWindows(GetLastError(), WindowsOperation::Name);
    return DosError::None;
}
