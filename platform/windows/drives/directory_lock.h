#pragma once
// Keeps two programs from making and renaming files in one Windows directory
// at the same time, as the node file's give-back does (create, write, erase,
// rename). Creating a file takes an exclusive LockFileEx lock on the
// directory's lock file VELLAMOR.LCK, made hidden where missing and left in
// place (waiting a bounded time for another program to let go); the lock is
// let go when that file is renamed or erased, and by Windows when the
// program ends, however it ends. Opening a file waits while another program
// holds its directory. Byte-range locks hold on a network share too, for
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

// Waits, with the same bound, while another program holds the lock of
// `directory`: a file opened there then is never one half replaced. 0, or
// access denied (5) when the wait ran out.
uint16_t WaitForDirectory(const std::wstring& directory);
