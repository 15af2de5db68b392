#pragma once
// Keeps two programs from making and renaming files in one host directory
// at the same time. Creating a file takes an advisory lock on its directory
// (waiting a bounded time for another program to let go); the lock is let
// go when that file is renamed or erased, and by the host when the program
// ends, however it ends. Opening a file waits while another program holds
// its directory. Locks are whole-directory flock()s, so programs that share
// a directory share the lock however they name it.
#include <stdint.h>

#include <string>

// The longest wait for another program's lock before a create gives up.
constexpr int DirectoryLockWaitMilliseconds = 5000;

// Takes the lock of `directory` for the file at `path` about to be created;
// 0, or access denied (5) when another program held it throughout the wait.
// A file system without locks gives no protection and no error.
uint16_t LockDirectoryFor(const std::string& directory, const std::string& path);

// Lets the directory go if the file at `path` is the one that took it.
void ReleaseDirectoryOf(const std::string& path);

// Held while a file of `directory` is looked up and opened: it waits, with
// the same bound, while another program holds the directory, and then keeps
// it from taking it until the open is done, so that a file opened there is
// never one half replaced. error() is 0, or access denied (5) when the wait
// ran out; waited() tells whether another program held it at first.
class DirectoryReadLock {
public:
    explicit DirectoryReadLock(const std::string& directory);
    ~DirectoryReadLock();
    DirectoryReadLock(const DirectoryReadLock&) = delete;
    DirectoryReadLock& operator=(const DirectoryReadLock&) = delete;
    uint16_t error() const { return error_; }
    bool waited() const { return waited_; }

private:
    int descriptor_ = -1;
    uint16_t error_ = 0;
    bool waited_ = false;
};
