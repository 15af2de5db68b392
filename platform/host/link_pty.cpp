// A new pseudo-terminal as the line: the door holds the master, the caller
// opens the slave (a terminal program, socat, a test).
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/host/fd_link.h"
#include "platform/host/line_signals.h"
#include "platform/host/link_kinds.h"

namespace {

constexpr auto CallerPollInterval = std::chrono::milliseconds(50);

// The slave is made raw once: no echo of the door's output back into the
// line, no line buffering of it. The setting stays with the pty after this
// descriptor closes.
bool MakeSlaveRaw(const char* slavePath, std::string& error)
{
    const int slave = open(slavePath, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        error = std::string("cannot open ") + slavePath + ": " + std::strerror(errno);
        return false;
    }
    termios mode{};
    if (tcgetattr(slave, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
    }
    close(slave);
    return true;
}

// With no slave open the master polls as hung up; that ends when the caller
// opens the slave.
bool WaitForCaller(int master, const char* slavePath, std::string& error)
{
    for (;;) {
        if (HangUpSignalled()) {
            error = std::string("hung up while waiting for a caller on ") + slavePath;
            return false;
        }
        pollfd entry{master, POLLIN, 0};
        if (poll(&entry, 1, 0) >= 0 && !(entry.revents & POLLHUP))
            return true;
        std::this_thread::sleep_for(CallerPollInterval);
    }
}

} // namespace

std::unique_ptr<Link> OpenPtyLink(std::string& error)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        error = std::string("cannot make a pty: ") + std::strerror(errno);
        if (master >= 0)
            close(master);
        return nullptr;
    }
    const char* slavePath = ptsname(master);
    if (slavePath == nullptr) {
        error = std::string("cannot name the pty: ") + std::strerror(errno);
        close(master);
        return nullptr;
    }
    const std::string path = slavePath;
    if (!MakeSlaveRaw(path.c_str(), error)) {
        close(master);
        return nullptr;
    }
    std::fprintf(stderr, "vellamore: COM line on %s\n", path.c_str());
    std::fflush(stderr);
    if (!WaitForCaller(master, path.c_str(), error)) {
        close(master);
        return nullptr;
    }
    return std::make_unique<FdLink>(master, master, FdIo::OwnNonBlocking, true);
}
