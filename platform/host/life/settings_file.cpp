// The settings file on a POSIX host: found beside the configuration file
// through the drives, read whole.
#include "platform/host/life/settings_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/drives/dos_names.h"

namespace {

// The settings file: the one VELLAMORE_SETTINGS names, which must be there,
// or vellamore.ini beside the configuration file when there is one. The
// configuration file's name is a DOS name, found through the environment's
// drives.
bool FindSettingsFile(const std::vector<std::string>& arguments, std::string& path)
{
    path = SettingsFileFromEnvironment();
    if (!path.empty())
        return true;
    if (arguments.empty())
        return false;
    const HostName beside = ResolveDosName(String::From(SettingsFileBeside(arguments[0]).c_str()));
    if (beside.error != 0 || !beside.exists || beside.isDirectory)
        return false;
    path = beside.path;
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status{};
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : errno;
        close(fd);
        return false;
    }
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    const int readError = errno;
    close(fd);
    errno = readError;
    return got == 0;
}

} // namespace

HostSettings LoadSettings(const std::vector<std::string>& arguments, std::string& error)
{
    HostSettings environment = ReadSettingsFromEnvironment(error);
    if (!error.empty())
        return environment;
    MountDrives(environment.drives);
    std::string path;
    if (!FindSettingsFile(arguments, path))
        return environment;
    SettingsFileText file{path, {}};
    if (!ReadWholeFile(path, file.text)) {
        error = "cannot read the settings file " + path + ": " + std::strerror(errno);
        return environment;
    }
    return ReadSettings(&file, error);
}

