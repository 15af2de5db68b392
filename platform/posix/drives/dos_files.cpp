// The DOS file services on host files, through a handle table of our own so
// that handle numbers, their limit and their errors are those of DOS.
//
// DOS puts a file's data and directory entry on the disk when the file is
// closed. The host does the same, so that a power cut after the program
// ends cannot leave a name whose data never reached the disk: a close of a
// written file syncs its data (and its directory, for a file the program
// created), and an erase or rename syncs its directory before it returns.
#include "platform/virtual_pc/os/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/file_codes.h"
#include "platform/posix/drives/directory_lock.h"
#include "platform/posix/drives/dos_errors.h"
#include "platform/posix/drives/dos_names.h"
#include "platform/virtual_pc/drives/dos_handle_table.h"
#include "platform/virtual_pc/drives/dos_transfer.h"
#include "platform/virtual_pc/drives/new_file_names.h"

namespace {

struct OpenFile {
    bool open = false;
    int descriptor = -1;
    bool written = false;
    bool created = false;
    std::string path;
};

DosHandleTable<OpenFile> handleTable;
NewFileNames<std::string> newFileNames;

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string EntryOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string InDirectory(const std::string& directory, const std::string& entry)
{
    return directory == "/" ? "/" + entry : directory + "/" + entry;
}

// Where a create or a rename puts a file under a DOS name. A host file that
// answers the name is that file, but the entry this program erased under
// the name is taken back while it is free, even beside a file that differs
// from it only in case (both names were there before the erase): the file
// rewritten through an erase and a rename keeps its name, and the other
// file stays as it is. Where nothing answers, the new file's name is the
// erased one, or the name in capitals on a mapped drive.
void PlaceNewFile(HostName& host)
{
    const std::string directory = DirectoryOf(host.path);
    const std::string entry = EntryOf(host.path);
    const std::string erased = newFileNames.ErasedAs(directory, entry);
    if (host.exists && (erased.empty() || erased == entry))
        return;
    struct stat info;
    const std::string path = InDirectory(directory, newFileNames.NewEntry(directory, entry, host.mappedDrive));
    if (host.exists && (lstat(path.c_str(), &info) == 0 || errno != ENOENT))
        return;
    HostName free;
    free.drive = host.drive;
    free.mappedDrive = host.mappedDrive;
    free.path = path;
    host = free;
}

// Puts a directory's entries on the disk.
uint16_t SyncDirectory(const std::string& directory)
{
    int descriptor;
    do
        descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return DosErrorFromHost(errno, HostOperation::Write);
    int result;
    do
        result = fsync(descriptor);
    while (result < 0 && errno == EINTR);
    const int syncError = result < 0 ? errno : 0;
    close(descriptor);
    // A file system that cannot sync a directory (EINVAL) keeps its entries
    // by other means.
    if (syncError != 0 && syncError != EINVAL)
        return DosErrorFromHost(syncError, HostOperation::Write);
    return DosError::None;
}

uint16_t OpenHostFile(const std::string& path, int flags, FileHandle& handle)
{
    FileHandle free;
    if (!handleTable.FindFree(free))
        return DosError::TooManyOpenFiles;
    int descriptor;
    // Not blocking on open: a FIFO put in the file's place must not hang
    // the program before it is seen to be no file.
    do
        descriptor = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        // O_NOFOLLOW met a link: no file DOS could make or replace.
        if (errno == ELOOP && (flags & O_NOFOLLOW) != 0)
            return DosError::AccessDenied;
        return DosErrorFromHost(errno, HostOperation::Name);
    }
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        return DosError::AccessDenied;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    handleTable[free] = OpenFile{true, descriptor, false, (flags & O_CREAT) != 0, path};
    handle = free;
    return DosError::None;
}

// The disk took what it could; DOS reports this as a short count, not an error.
bool DiskIsFull(int hostError) { return hostError == ENOSPC || hostError == EDQUOT || hostError == EFBIG; }

} // namespace

uint16_t DriveOpen(const String& name, FileAccess access, FileHandle& handle)
{
    HostName host = ResolveDosName(name);
    if (host.error != 0)
        return host.error;
    // No other program replaces a file in the directory while the file is
    // opened. A name looked up while one did (between its erase and its
    // rename), or that named nothing, is looked up again under the lock.
    const DirectoryReadLock lock(DirectoryOf(host.path));
    if (lock.error() != 0)
        return lock.error();
    if (lock.waited() || !host.exists)
        host = ResolveDosName(name);
    if (const uint16_t refused = OpenRefusal(host, access))
        return refused;
    return OpenHostFile(host.path, access == FileAccess::Read ? O_RDONLY : O_RDWR, handle);
}

uint16_t DriveCreate(const String& name, FileHandle& handle)
{
    HostName host = ResolveDosName(name);
    if (host.error != 0)
        return host.error;
    PlaceNewFile(host);
    if (const uint16_t refused = CreateRefusal(host))
        return refused;
    // A file made here may be about to replace another (written, then
    // renamed over an erased one): two programs doing that in the same
    // directory at once would erase each other's files, so the directory is
    // held from the create to the rename.
    const uint16_t locked = LockDirectoryFor(DirectoryOf(host.path), host.path);
    if (locked != 0)
        return locked;
    const uint16_t error = OpenHostFile(host.path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, handle);
    if (error != 0)
        ReleaseDirectoryOf(host.path);
    return error;
}

uint16_t DriveRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done)
{
    done = 0;
    const OpenFile* file = handleTable.Find(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    return TransferInSteps(count, done, [&](uint16_t from, uint16_t& moved) -> uint16_t {
        ssize_t got;
        do
            got = read(file->descriptor, buffer + from, count - from);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return DosErrorFromHost(errno, HostOperation::Read);
        moved = static_cast<uint16_t>(got);
        return DosError::None;
    });
}

uint16_t DriveWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done)
{
    done = 0;
    OpenFile* file = handleTable.Find(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    if (count > 0)
        file->written = true;
    return TransferInSteps(count, done, [&](uint16_t from, uint16_t& moved) -> uint16_t {
        ssize_t put;
        do
            put = write(file->descriptor, buffer + from, count - from);
        while (put < 0 && errno == EINTR);
        if (put < 0 && DiskIsFull(errno))
            return DosError::None;
        if (put < 0)
            return DosErrorFromHost(errno, HostOperation::Write);
        moved = static_cast<uint16_t>(put);
        return DosError::None;
    });
}

uint16_t DriveSeek(FileHandle handle, uint32_t position)
{
    const OpenFile* file = handleTable.Find(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    if (lseek(file->descriptor, static_cast<off_t>(position), SEEK_SET) < 0)
        return DosErrorFromHost(errno, HostOperation::Read);
    return DosError::None;
}

uint16_t DriveSeekEnd(FileHandle handle, uint32_t& length)
{
    length = 0;
    const OpenFile* file = handleTable.Find(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    const off_t end = lseek(file->descriptor, 0, SEEK_END);
    if (end < 0)
        return DosErrorFromHost(errno, HostOperation::Read);
    // DOS counts a file's length in 32 bits.
    length = static_cast<uint32_t>(std::min<off_t>(end, UINT32_MAX));
    return DosError::None;
}

uint16_t DriveClose(FileHandle handle)
{
    OpenFile* file = handleTable.Find(handle);
    if (file == nullptr)
        return DosError::InvalidHandle;
    const OpenFile closing = *file;
    *file = OpenFile{};
    int syncError = 0;
    if (closing.written) {
        int result;
        do
            result = fdatasync(closing.descriptor);
        while (result < 0 && errno == EINTR);
        if (result < 0 && errno != EINVAL)
            syncError = errno;
    }
    // The descriptor is gone even when close fails; EINTR is no failure.
    if (close(closing.descriptor) < 0 && errno != EINTR && syncError == 0)
        syncError = errno;
    if (syncError != 0)
        return DosErrorFromHost(syncError, HostOperation::Write);
    if (closing.created)
        return SyncDirectory(DirectoryOf(closing.path));
    return DosError::None;
}

uint16_t DriveErase(const String& name)
{
    const HostName host = ResolveDosName(name);
    if (const uint16_t refused = EraseRefusal(host))
        return refused;
    if (unlink(host.path.c_str()) < 0)
        return DosErrorFromHost(errno, HostOperation::Name);
    newFileNames.NoteErased(DirectoryOf(host.path), EntryOf(host.path));
    const uint16_t error = SyncDirectory(DirectoryOf(host.path));
    ReleaseDirectoryOf(host.path);
    return error;
}

uint16_t DriveRename(const String& from, const String& to)
{
    const HostName source = ResolveDosName(from);
    if (const uint16_t refused = RenameSourceRefusal(source))
        return refused;
    HostName target = ResolveDosName(to);
    if (target.error != 0)
        return target.error;
    PlaceNewFile(target);
    if (const uint16_t refused = RenameTargetRefusal(source, target))
        return refused;
    if (std::rename(source.path.c_str(), target.path.c_str()) < 0)
        return DosErrorFromHost(errno, HostOperation::Name);
    uint16_t error = SyncDirectory(DirectoryOf(target.path));
    if (error == 0 && DirectoryOf(source.path) != DirectoryOf(target.path))
        error = SyncDirectory(DirectoryOf(source.path));
    // The renamed file's directory is let go once the new name is on the disk.
    ReleaseDirectoryOf(source.path);
    return error;
}

// An unlink frees the name at once: nothing is ever left aside.
uint16_t DriveSettleAside(const String&, AsideCopy) { return DosError::FileNotFound; }
