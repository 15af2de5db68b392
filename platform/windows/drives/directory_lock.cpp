#include "platform/windows/drives/directory_lock.h"

#include <map>

#include "platform/file_codes.h"
#include "platform/windows/api/windows_api.h"

namespace {

constexpr DWORD PollMilliseconds = 10;
constexpr wchar_t LockFileName[] = L"VELLAMOR.LCK";
// The one byte every program locks.
constexpr DWORD LockedBytes = 1;

struct HeldLock {
    std::wstring directory;
    HANDLE file = INVALID_HANDLE_VALUE;
};

// Created file path -> the lock it holds.
std::map<std::wstring, HeldLock> heldLocks;

bool HeldByUs(const std::wstring& directory)
{
    for (const auto& [path, lock] : heldLocks)
        if (lock.directory == directory)
            return true;
    return false;
}

HANDLE OpenLockFile(const std::wstring& directory, DWORD disposition)
{
    const std::wstring path = directory + L"\\" + LockFileName;
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, disposition, FILE_ATTRIBUTE_HIDDEN, nullptr);
}

// Takes the lock of `file` (exclusive or shared), polling for at most the
// bound by the clock (a sleep may take longer than asked): 1 taken, 0 timed
// out, -1 no locks here.
int TakeWithin(HANDLE file, bool exclusive)
{
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    const ULONGLONG deadline = GetTickCount64() + DirectoryLockWaitMilliseconds;
    for (;;) {
        OVERLAPPED start{};
        if (LockFileEx(file, flags, 0, LockedBytes, 0, &start))
            return 1;
        if (GetLastError() != ERROR_LOCK_VIOLATION)
            return -1;
        if (GetTickCount64() >= deadline)
            return 0;
        Sleep(PollMilliseconds);
    }
}

void Unlock(HANDLE file)
{
    OVERLAPPED start{};
    UnlockFileEx(file, 0, LockedBytes, 0, &start);
    CloseHandle(file);
}

} // namespace

uint16_t LockDirectoryFor(const std::wstring& directory, const std::wstring& path)
{
    if (heldLocks.count(path) != 0 || HeldByUs(directory)) {
        heldLocks.emplace(path, HeldLock{directory, INVALID_HANDLE_VALUE});
        return DosError::None;
    }
    const HANDLE file = OpenLockFile(directory, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE)
        return DosError::None; // the create itself reports what is wrong
    const int taken = TakeWithin(file, true);
    if (taken <= 0) {
        CloseHandle(file);
        return taken == 0 ? DosError::AccessDenied : DosError::None;
    }
    heldLocks.emplace(path, HeldLock{directory, file});
    return DosError::None;
}

void ReleaseDirectoryOf(const std::wstring& path)
{
    const auto held = heldLocks.find(path);
    if (held == heldLocks.end())
        return;
    const HeldLock lock = held->second;
    heldLocks.erase(held);
    if (lock.file == INVALID_HANDLE_VALUE)
        return;
    // Another file of ours made in the same directory keeps it held.
    for (auto& [otherPath, other] : heldLocks) {
        if (other.directory == lock.directory && other.file == INVALID_HANDLE_VALUE) {
            other.file = lock.file;
            return;
        }
    }
    Unlock(lock.file);
}

uint16_t WaitForDirectory(const std::wstring& directory)
{
    if (HeldByUs(directory))
        return DosError::None;
    // No lock file: no program has made files here this way.
    const HANDLE file = OpenLockFile(directory, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE)
        return DosError::None;
    const int taken = TakeWithin(file, false);
    if (taken > 0)
        Unlock(file);
    else
        CloseHandle(file);
    return taken == 0 ? DosError::AccessDenied : DosError::None;
}
