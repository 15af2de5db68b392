/*
 * Walks a DOS name through the host's directories one component at a time and collects the facts
 * of the entry it ends at. ResolveDosName takes the drive's root from the mounted map, lets
 * FindEntry match each component against what is on disk, and leaves the last entry to
 * DescribeEntry. The drive map and the note about a missing path are shared by all calls, so
 * MountDrives has to run before a mapped drive resolves. A note lasts until the next name is
 * resolved.
 */
#include "platform/posix/drives/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/file_codes.h"
#include "platform/posix/drives/dos_errors.h"
#include "platform/virtual_pc/drives/dos_path.h"

namespace {

DriveMap mountedDrives;
// Stays empty for failures that have no directory or drive to name, such as a denied lookup.
std::string missingPathNote;

bool SameIgnoringCase(const std::string& a, const char* b)
{
    size_t i = 0;
    // The end of `b` is tested first, so a shorter `b` stops the loop before anything past its
    // terminator is read.
    for (; i < a.size(); ++i)
        if (b[i] == '\0' || AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    // `a` is used up here; "AB" against "abc" passes the loop and fails on the "c" that is left.
    return b[i] == '\0';
}

std::string HostCurrentDirectory()
{
    std::vector<char> buffer(4096);
    // Fails when the path does not fit the buffer or the directory has been removed; relative
    // names then start at the host's root.
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        return "/";
    return buffer.data();
}

std::string Join(const std::string& directory, const std::string& entry)
{
    // The root "/" already ends in a slash; without this test "etc" would give "//etc".
    if (!directory.empty() && directory.back() == '/')
        return directory + entry;
    return directory + "/" + entry;
}

struct EntryMatch {
    // Zero with `found` false means the directory was searched and lacks the name. That is fatal
    // for a middle component but not for the last, which may be a file yet to be made.
    uint16_t error = 0;
    bool found = false;
    std::string entry;
    // The entry's own status (lstat), when found.
    struct stat info {};
};

// The entry of `directory` that the DOS component names: the exact name when
// it exists, else the first entry that differs from it only in case.
EntryMatch FindEntry(const std::string& directory, const std::string& component)
{
    EntryMatch match;
    // lstat looks at the link itself, so a link whose target is gone still counts as an entry.
    if (lstat(Join(directory, component).c_str(), &match.info) == 0) {
        match.found = true;
        match.entry = component;
        return match;
    }
    const int exactError = errno;
    if (exactError == ENOENT || exactError == ENOTDIR) {
        std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), closedir);
        if (listing == nullptr) {
            const int listError = errno;
            // ENOENT from opendir means the directory itself is missing, not the file in it, so it
            // is a path error.
            match.error = listError == ENOENT ? DosError::PathNotFound : DosErrorFromHost(listError, HostOperation::Name);
            return match;
        }
        // readdir promises no order: with both "Foo" and "FOO" on disk, "foo" gets whichever is
        // listed first.
        while (const dirent* candidate = readdir(listing.get())) {
            if (SameIgnoringCase(component, candidate->d_name)) {
                match.entry = candidate->d_name;
                // An entry removed between the listing and this lstat comes back as not found.
                match.found = lstat(Join(directory, match.entry).c_str(), &match.info) == 0;
                return match;
            }
        }
        return match;
    }
    match.error = DosErrorFromHost(exactError, HostOperation::Name);
    return match;
}

bool IsHostDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void NoteUnmappedDrive(const std::string& dosName, char drive)
{
    missingPathNote = dosName + ": drive " + drive + ": is not mapped; set " + DriveSetting(drive)
                      + " to the host directory that is " + drive + ":";
}

void NoteMissingDirectory(const std::string& dosName, char drive, const std::string& hostPath, bool mapped,
                          const std::string& root)
{
    // Where the drive's own directory is missing, that is what to name.
    const std::string& missing = IsHostDirectory(root) ? hostPath : root;
    missingPathNote = dosName + ": no directory " + missing + " (drive " + drive + ": is ";
    if (mapped)
        missingPathNote += DriveSetting(drive) + "=" + root + ")";
    else
        missingPathNote += "the host's root; " + DriveSetting(drive) + " is not set)";
}

// The host path with every link resolved; empty when it cannot be.
std::string RealPath(const std::string& path)
{
    // Given a null buffer, realpath allocates the result itself, so free has to release it.
    std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), free);
    return real ? std::string(real.get()) : std::string();
}

// Whether the host path, links resolved, lies in the drive's directory.
bool InsideDrive(const std::string& path, const std::string& root)
{
    const std::string realRoot = RealPath(root);
    const std::string real = RealPath(path);
    if (realRoot.empty() || real.empty())
        return false;
    // Under "/" the slash test below would fail, since index 1 of "/etc" is "e".
    if (realRoot == "/" || real == realRoot)
        return true;
    // The slash keeps siblings out: for root "/bbs", "/bbs2/x" shares four characters but has "2"
    // at index 4.
    return real.compare(0, realRoot.size(), realRoot) == 0 && real[realRoot.size()] == '/';
}

// `info` is the entry's own status (lstat).
void DescribeEntry(HostName& result, const std::string& root, struct stat info)
{
    result.exists = true;
    if (S_ISLNK(info.st_mode)) {
        result.isLink = true;
        // A successful stat replaces the link's status with its target's, so the lines below
        // describe the target. A dangling link, or one that leaves the drive, exists but is
        // foreign.
        if (!InsideDrive(result.path, root) || stat(result.path.c_str(), &info) != 0) {
            result.foreign = true;
            return;
        }
    }
    result.isDirectory = S_ISDIR(info.st_mode);
    result.foreign = !result.isDirectory && !S_ISREG(info.st_mode);
    result.readOnly = (info.st_mode & S_IWUSR) == 0;
}

} // namespace

void MountDrives(const DriveMap& drives) { mountedDrives = drives; }

HostName ResolveDosName(const String& name)
{
    missingPathNote.clear();
    HostName result;
    const DosPath dosPath = SplitDosPath(name);
    const std::string& text = dosPath.text;
    const std::vector<std::string>& named = dosPath.components;
    const bool fromRoot = dosPath.fromRoot;
    result.drive = dosPath.drive;
    if (dosPath.namesNoFile) {
        result.error = DosError::PathNotFound;
        return result;
    }

    std::string root;
    std::vector<std::string> start;
    const auto mapping = mountedDrives.find(result.drive);
    if (mapping != mountedDrives.end()) {
        root = mapping->second;
    } else if (result.drive == CurrentDosDrive) {
        root = "/";
        // Only the unmapped current drive has a current directory; on a mapped drive `start` stays
        // empty and relative names begin at its root.
        if (!fromRoot)
            start = SplitComponents(HostCurrentDirectory());
    } else {
        result.error = DosError::PathNotFound;
        NoteUnmappedDrive(text, result.drive);
        return result;
    }
    const bool mapped = mapping != mountedDrives.end();
    result.mappedDrive = mapped;

    const std::vector<std::string> components = ResolveDots(start, named);
    std::string directory = root;
    // The name is the drive's own directory, so there is no parent to search for it.
    if (components.empty()) {
        if (!IsHostDirectory(root)) {
            result.error = DosError::PathNotFound;
            NoteMissingDirectory(text, result.drive, root, mapped, root);
            return result;
        }
        result.path = root;
        struct stat info;
        if (lstat(root.c_str(), &info) == 0)
            DescribeEntry(result, root, info);
        else
            result.exists = true;
        return result;
    }
    // Without a link below the drive's directory, the path cannot leave it.
    bool throughLink = false;
    // Walks all but the last component, each of which must be a directory; for A, B, C that is A
    // and B.
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        const EntryMatch match = FindEntry(directory, components[i]);
        if (match.error != 0 || !match.found) {
            result.error = match.error != 0 ? match.error : DosError::PathNotFound;
            if (result.error == DosError::PathNotFound)
                NoteMissingDirectory(text, result.drive, Join(directory, components[i]), mapped, root);
            return result;
        }
        // Takes the spelling found on disk, since the host's file system may tell case apart.
        directory = Join(directory, match.entry);
        const bool isLink = S_ISLNK(match.info.st_mode);
        throughLink = throughLink || isLink;
        // A link's own status says nothing of its target, so a link is followed with stat; for
        // other entries the status at hand is enough.
        if (isLink ? !IsHostDirectory(directory) : !S_ISDIR(match.info.st_mode)) {
            result.error = DosError::PathNotFound;
            NoteMissingDirectory(text, result.drive, directory, mapped, root);
            return result;
        }
    }

    // A directory reached through a link that leads out of the drive is
    // no directory of the drive.
    if (throughLink && !InsideDrive(directory, root)) {
        result.error = DosError::PathNotFound;
        return result;
    }
    const EntryMatch match = FindEntry(directory, components.back());
    if (match.error != 0) {
        result.error = match.error;
        return result;
    }
    // A missing last component is no error: the path keeps the name as given, so that a new file
    // can be created there.
    result.path = Join(directory, match.found ? match.entry : components.back());
    if (match.found)
        DescribeEntry(result, root, match.info);
    return result;
}

std::string MissingPathNote() { return missingPathNote; }
