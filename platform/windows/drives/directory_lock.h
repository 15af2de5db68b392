#pragma once
// Keeps two programs from making and renaming files in one Windows directory
// at the same time, as the node file's give-back does (create, write, erase,
// rename). Creating a file takes an exclusive LockFileEx lock on the
// directory's lock file VELLAMOR.LCK, made hidden where missing and left in
// place (waiting a bounded time for another program to let go); the lock is
// let go when that file is renamed or erased, and by Windows when the
// program ends, however it ends. Opening a file waits while another program
// holds its directory, and holds it shared while it opens. Byte-range locks hold on a network share too, for
// nodes on several machines.
#include <cstdint>
#include <string>

// The longest wait for another program's lock before a create gives up.
constexpr unsigned DirectoryLockWaitMilliseconds = 5000;

// Takes the lock of `directory` for the file at `path` about to be created;
// 0, or access denied (5) when another program held it throughout the wait.
// A directory where no lock file can be made gives no protection and no error.
uint16_t LockDirectoryFor(const std::wstring& directory, const std::wstring& path);

// Lets the directory go if the file at `path` is the one that took it.
void ReleaseDirectoryOf(const std::wstring& path);

// While it lives, no other program holds the lock of `directory`: it waits,
// with the same bound, for one that does, and then holds the lock shared,
// so that a file opened meanwhile is never one half replaced. Error() is 0,
// or access denied (5) when the wait ran out.
class DirectoryReadLock {
public:
    explicit DirectoryReadLock(const std::wstring& directory);
    ~DirectoryReadLock();
    DirectoryReadLock(const DirectoryReadLock&) = delete;
    DirectoryReadLock& operator=(const DirectoryReadLock&) = delete;
    uint16_t Error() const { return error_; }

private:
    void* file_;
    uint16_t error_ = 0;
};
