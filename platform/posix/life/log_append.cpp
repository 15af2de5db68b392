// The run log's line appended on a POSIX system: O_APPEND puts each write at
// the end as one piece, so lines of nodes that end at once never mix.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/virtual_pc/os/host_files.h"

namespace {
constexpr mode_t LogMode = 0644;
}

bool AppendToLog(const std::string& path, const std::string& line, std::string& error)
{
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, LogMode);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const ssize_t written = write(fd, line.data(), line.size());
    const int writeError = errno;
    close(fd);
    if (written == static_cast<ssize_t>(line.size()))
        return true;
    error = written < 0 ? std::strerror(writeError) : "the disk took only part of the line";
    return false;
}
