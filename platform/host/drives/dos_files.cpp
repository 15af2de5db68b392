// The DOS file services on host files, through a handle table of our own so
// that handle numbers, their limit and their errors are those of DOS.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "platform/host/drives/dos_errors.h"
#include "platform/host/drives/dos_names.h"

namespace {

// DOS opens handles 0 to 4 (standard input, output, error, auxiliary and
// printer) for every program; its own files get 5 and up, 20 in all.
constexpr FileHandle FirstProgramHandle = 5;
// One past the highest handle, so 5 to 19 can be in use: fifteen files at once, and a sixteenth
// open gets TooManyOpenFiles.
constexpr FileHandle HandleTableSize = 20;

struct OpenFile {
    bool open = false;
    int descriptor = -1;
};

// Indexed by the DOS handle itself. Slots 0 to 4 stay closed, since FindFreeHandle starts above
// them and FindOpenFile refuses them.
OpenFile handleTable[HandleTableSize];

// Gives the lowest free number, so a closed handle is used again first: with 5 and 7 open the
// answer is 6. The slot is not reserved here; OpenHostFile marks it once the host open has
// succeeded.
bool FindFreeHandle(FileHandle& handle)
{
    for (FileHandle candidate = FirstProgramHandle; candidate < HandleTableSize; ++candidate) {
        if (!handleTable[candidate].open) {
            handle = candidate;
            return true;
        }
    }
    return false;
}

// Turns a caller's handle into its slot. The range is tested before the table is indexed, so any
// 16-bit value may be passed; nullptr becomes InvalidHandle in the callers.
OpenFile* FindOpenFile(FileHandle handle)
{
    if (handle < FirstProgramHandle || handle >= HandleTableSize || !handleTable[handle].open)
        return nullptr;
    return &handleTable[handle];
}

uint16_t OpenHostFile(const std::string& path, int flags, FileHandle& handle)
{
    FileHandle free;
    // The slot is found before the host file is touched: with O_TRUNC in the flags, a full table
    // would otherwise empty a file and then report failure.
    if (!FindFreeHandle(free))
        return DosError::TooManyOpenFiles;
    int descriptor;
    do
        descriptor = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return DosErrorFromHost(errno, HostOperation::Name);
    handleTable[free] = OpenFile{true, descriptor};
    handle = free;
    return DosError::None;
}

// The disk took what it could; DOS reports this as a short count, not an error.
bool DiskIsFull(int hostError) { return hostError == ENOSPC || hostError == EDQUOT || hostError == EFBIG; }

} // namespace

uint16_t FileOpen(const String& name, FileAccess access, FileHandle& handle)
{
    const HostName host = ResolveDosName(name);
    if (host.error != 0)
        return host.error;
    if (!host.exists)
        return DosError::FileNotFound;
    // The host would open a directory with O_RDONLY, so it has to be refused here.
    if (host.isDirectory)
        return DosError::AccessDenied;
    // The mode bits decide, not the host's refusal: root may write anything.
    if (access == FileAccess::ReadWrite && host.readOnly)
        return DosError::AccessDenied;
    return OpenHostFile(host.path, access == FileAccess::Read ? O_RDONLY : O_RDWR, handle);
}

uint16_t FileCreate(const String& name, FileHandle& handle)
{
    const HostName host = ResolveDosName(name);
    if (host.error != 0)
        return host.error;
    // This comes before the open because O_TRUNC empties an existing file at once. A name that
    // does not exist passes and is created.
    if (host.exists && (host.isDirectory || host.readOnly))
        return DosError::AccessDenied;
    return OpenHostFile(host.path, O_RDWR | O_CREAT | O_TRUNC, handle);
}

uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done)
{
    done = 0;
    const OpenFile* file = FindOpenFile(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    // The host may return fewer bytes than asked before the end of the file, so only a read of 0
    // ends the loop early. Asked for 512 with 200 left, it reads 200, then 0, and returns None
    // with done at 200.
    while (done < count) {
        const ssize_t got = read(file->descriptor, buffer + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return DosErrorFromHost(errno, HostOperation::Read);
        if (got == 0)
            break;
        done = static_cast<uint16_t>(done + got);
    }
    return DosError::None;
}

uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done)
{
    done = 0;
    const OpenFile* file = FindOpenFile(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    // A count of 0 skips the loop and leaves the file as it is. If 300 of 512 bytes fit, the next
    // write fails as disk full and the result is None with done at 300, so callers must compare
    // done with count.
    while (done < count) {
        const ssize_t put = write(file->descriptor, buffer + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && DiskIsFull(errno))
            break;
        if (put < 0)
            return DosErrorFromHost(errno, HostOperation::Write);
        done = static_cast<uint16_t>(done + put);
    }
    return DosError::None;
}

uint16_t FileSeek(FileHandle handle, uint32_t position)
{
    const OpenFile* file = FindOpenFile(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    // A position past the end is accepted; the file grows only when something is written there.
    if (lseek(file->descriptor, static_cast<off_t>(position), SEEK_SET) < 0)
        return DosErrorFromHost(errno, HostOperation::Read);
    return DosError::None;
}

uint16_t FileClose(FileHandle handle)
{
    OpenFile* file = FindOpenFile(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    // Kept aside because the slot is reset before the close. The handle is thus free even if close
    // reports an error, and closing it again gives InvalidHandle.
    const int descriptor = file->descriptor;
    *file = OpenFile{};
    // The descriptor is gone even when close fails; EINTR is no failure.
    if (close(descriptor) < 0 && errno != EINTR)
        return DosErrorFromHost(errno, HostOperation::Write);
    return DosError::None;
}

uint16_t FileErase(const String& name)
{
    const HostName host = ResolveDosName(name);
    if (host.error != 0)
        return host.error;
    if (!host.exists)
        return DosError::FileNotFound;
    // unlink goes by the directory's permissions, not the file's, so a read-only file would be
    // removed without this test.
    if (host.isDirectory || host.readOnly)
        return DosError::AccessDenied;
    if (unlink(host.path.c_str()) < 0)
        return DosErrorFromHost(errno, HostOperation::Name);
    return DosError::None;
}

uint16_t FileRename(const String& from, const String& to)
{
    const HostName source = ResolveDosName(from);
    if (source.error != 0)
        return source.error;
    if (!source.exists)
        return DosError::FileNotFound;
    const HostName target = ResolveDosName(to);
    if (target.error != 0)
        return target.error;
    // Compared by DOS drive, because two drives may lie on one host file system, where the host's
    // rename would succeed.
    if (source.drive != target.drive)
        return DosError::NotSameDevice;
    // DOS never replaces a file by renaming onto it.
    if (target.exists)
        return DosError::AccessDenied;
    if (std::rename(source.path.c_str(), target.path.c_str()) < 0)
        return DosErrorFromHost(errno, HostOperation::Name);
    return DosError::None;
}
