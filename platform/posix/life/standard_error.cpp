/*
 * Finds out whether standard error leads to the same place as a caller's line and, if it does,
 * points descriptor 2 elsewhere. Both sides are compared by what stat reports, so different
 * descriptors or names for one object still match. SysopLine writes to whatever descriptor 2 is by
 * then, so the Keep functions must run before the first message.
 */
#include "platform/posix/life/standard_error.h"

#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/virtual_pc/links/open_link.h"
#include "platform/virtual_pc/os/process.h"

namespace {

// One open object, or one terminal or device reached by two names.
bool SameObject(const struct stat& one, const struct stat& other)
{
    if (one.st_dev == other.st_dev && one.st_ino == other.st_ino)
        return true;
    // Two device nodes can differ in inode and still name one device; st_rdev is the device
    // itself.
    return S_ISCHR(one.st_mode) && S_ISCHR(other.st_mode) && one.st_rdev == other.st_rdev;
}

bool StandardErrorIs(const struct stat& line)
{
    struct stat error{};
    return fstat(STDERR_FILENO, &error) == 0 && SameObject(line, error);
}

bool DeviceIsStandardError(const std::string& device)
{
    struct stat line{};
    // stat looks the path up without opening the device, so its modem lines stay untouched.
    return stat(device.c_str(), &line) == 0 && StandardErrorIs(line);
}

// Standard error becomes /dev/null; where there is none, the read end of a
// pipe, on which every write fails.
void TurnStandardErrorAway()
{
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
        // dup2 replaces descriptor 2 in place, so stderr needs no reopening.
        dup2(nowhere, STDERR_FILENO);
        close(nowhere);
        return;
    }
    int ends[2];
    if (pipe(ends) != 0)
        return;
    dup2(ends[0], STDERR_FILENO);
    close(ends[0]);
    close(ends[1]);
}

bool IsTheLine(const HeldLine& line)
{
    switch (line.kind) {
    case HeldLine::Kind::None:
        return false;
    case HeldLine::Kind::StandardIo:
        // The two streams can lead to different places; a match with either is enough.
        return SamePlaceAsStandardError(STDIN_FILENO) || SamePlaceAsStandardError(STDOUT_FILENO);
    case HeldLine::Kind::Descriptor:
        return SamePlaceAsStandardError(line.descriptor);
    case HeldLine::Kind::Device:
        return DeviceIsStandardError(line.device);
    }
    return false;
}

} // namespace

bool SamePlaceAsStandardError(int fd)
{
    struct stat line{};
    // A descriptor that fstat refuses, such as -1, counts as a different place.
    return fstat(fd, &line) == 0 && StandardErrorIs(line);
}

void KeepStandardErrorOffTheLines(const std::array<std::string, 4>& comLinks)
{
    for (const std::string& setting : comLinks)
        if (IsTheLine(HeldLineOf(setting))) {
            TurnStandardErrorAway();
            return;
        }
}

void KeepStandardErrorOffTheLine(int fd)
{
    if (SamePlaceAsStandardError(fd))
        TurnStandardErrorAway();
}

void SysopLine(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}
