#include "platform/posix/drives/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <map>

#include "platform/file_codes.h"

namespace {

constexpr long PollNanoseconds = 10 * 1000 * 1000;

struct HeldLock {
    std::string directory;
    int descriptor = -1;
};

// Created file path -> the lock it holds.
std::map<std::string, HeldLock> heldLocks;

bool HeldByUs(const std::string& directory)
{
    for (const auto& [path, lock] : heldLocks)
        if (lock.directory == directory)
            return true;
    return false;
}

} // namespace

// Takes the flock of `descriptor` in `operation` (LOCK_EX or LOCK_SH),
// polling for at most the bound: 1 taken, 0 timed out, -1 no locks here.
// `polled` tells whether the first try failed.
int TakeWithin(int descriptor, int operation, bool* polled = nullptr)
{
    for (long waited = 0;; waited += PollNanoseconds) {
        if (flock(descriptor, operation | LOCK_NB) == 0)
            return 1;
        if (polled != nullptr)
            *polled = true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return -1;
        if (waited >= long{DirectoryLockWaitMilliseconds} * 1000 * 1000)
            return 0;
        const timespec pause{0, PollNanoseconds};
        nanosleep(&pause, nullptr);
    }
}

int OpenDirectory(const std::string& directory)
{
    return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

uint16_t LockDirectoryFor(const std::string& directory, const std::string& path)
{
    if (heldLocks.count(path) != 0 || HeldByUs(directory)) {
        heldLocks.emplace(path, HeldLock{directory, -1});
        return DosError::None;
    }
    const int descriptor = OpenDirectory(directory);
    if (descriptor < 0)
        return DosError::None; // the create itself reports what is wrong
    const int taken = TakeWithin(descriptor, LOCK_EX);
    if (taken <= 0) {
        close(descriptor);
        return taken == 0 ? DosError::AccessDenied : DosError::None;
    }
    heldLocks.emplace(path, HeldLock{directory, descriptor});
    return DosError::None;
}

DirectoryReadLock::DirectoryReadLock(const std::string& directory)
{
    if (HeldByUs(directory))
        return;
    descriptor_ = OpenDirectory(directory);
    if (descriptor_ < 0)
        return; // the open itself reports what is wrong
    if (TakeWithin(descriptor_, LOCK_SH, &waited_) == 0)
        error_ = DosError::AccessDenied;
}

// Closing the descriptor lets the shared lock go.
DirectoryReadLock::~DirectoryReadLock()
{
    if (descriptor_ >= 0)
        close(descriptor_);
}

void ReleaseDirectoryOf(const std::string& path)
{
    const auto held = heldLocks.find(path);
    if (held == heldLocks.end())
        return;
    const HeldLock lock = held->second;
    heldLocks.erase(held);
    if (lock.descriptor < 0)
        return;
    // Another file of ours made in the same directory keeps it held.
    for (auto& [otherPath, other] : heldLocks) {
        if (other.directory == lock.directory && other.descriptor < 0) {
            other.descriptor = lock.descriptor;
            return;
        }
    }
    close(lock.descriptor); // closing the only descriptor lets the flock go
}
