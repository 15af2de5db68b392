// The settings file on a POSIX host: found beside the configuration file
// through the drives, read whole.
#include "platform/virtual_pc/os/process.h"
#include "platform/virtual_pc/settings/settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/drives/dos_names.h"

namespace {

bool FindFile(const std::string& dosName, std::string& hostPath)
{
    const HostName found = ResolveDosName(String::From(dosName.c_str()));
    // A last component that matches nothing resolves without an error, so `exists` has to be
    // tested too.
    if (found.error != 0 || !found.exists || found.isDirectory)
        return false;
    hostPath = found.path;
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string& reason)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat status{};
    // Opening a directory for reading succeeds, so it is turned away here with EISDIR. `status`
    // starts zeroed: after a failed fstat it is no directory, and errno gives the reason.
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        reason = std::strerror(S_ISDIR(status.st_mode) ? EISDIR : errno);
        close(fd);
        return false;
    }
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    if (got < 0)
        reason = std::strerror(errno);
    close(fd);
    // Zero is the end of the file and -1 a failed read; after a failure `text` may hold the part
    // read so far.
    return got == 0;
}

} // namespace

ProgramSettings LoadSettings(const std::vector<std::string>& arguments, std::string& error)
{
    // FindFile resolves through the mounted drives, so the first callback has to run before the
    // file is looked for.
    const SettingsFileAccess access{[](const ProgramSettings& environment) { MountDrives(environment.drives); },
                                    FindFile, ReadWholeFile};
    return LoadSettings(arguments, access, error);
}
