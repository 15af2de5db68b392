// A new pseudo-terminal as the line: the door holds the master, the caller
// opens the slave (a terminal program, socat, a test).
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/posix/links/fd_link.h"
#include "platform/virtual_pc/links/listening_link.h"
#include "platform/virtual_pc/os/line_signals.h"
#include "platform/virtual_pc/os/link_kinds.h"

namespace {

constexpr auto CallerPollInterval = std::chrono::milliseconds(50);
constexpr auto DrainPollInterval = std::chrono::milliseconds(5);
constexpr auto DrainLimit = std::chrono::seconds(2);
constexpr int EmptyLooksNeeded = 2;

// Closing the master hangs up the slave, and a hang-up throws away what
// the caller has not read yet. So Close waits, for a bounded time, until
// the caller has read it all; holding the slave open meanwhile keeps the
// line from hanging up under the wait.
class PtyLink : public FdLink {
public:
    PtyLink(int master, std::string slavePath)
        : FdLink(master, master, FdIo::OwnNonBlocking, true), slavePath_(std::move(slavePath))
    {
    }
    ~PtyLink() override { Close(); }

protected:
    void BeforeClose() override
    {
        if (peerGone() || HangUpSignalled())
            return;
        const int slave = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave < 0)
            return;
        // Bytes reach the slave's input queue a little after the write, so
        // the queue must be seen empty twice with a pause between.
        const auto deadline = std::chrono::steady_clock::now() + DrainLimit;
        int emptyLooks = 0;
        while (emptyLooks < EmptyLooksNeeded && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(DrainPollInterval);
            int unread = 0;
            if (ioctl(slave, FIONREAD, &unread) != 0)
                break;
            emptyLooks = unread == 0 ? emptyLooks + 1 : 0;
        }
        close(slave);
    }

private:
    std::string slavePath_;
};

// With no slave open the master polls as hung up; that ends when the caller
// opens the slave.
bool CallerCameBefore(int master, std::chrono::steady_clock::time_point deadline, GiveUpWaiting giveUp)
{
    for (;;) {
        if (HangUpSignalled() || (giveUp != nullptr && giveUp()))
            return false;
        pollfd entry{master, POLLIN, 0};
        if (poll(&entry, 1, 0) >= 0 && !(entry.revents & POLLHUP))
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(CallerPollInterval, deadline - now));
    }
}

// A pty whose caller has not opened it yet waits for him as a listening
// line does (virtual_pc/links/listening_link.h): no carrier until the door
// waits, then at most its own time-out or the call's time. A pty nobody
// opened stays without carrier, and the door ends as when a caller hangs up.
class PtyListener : public CallerListener {
public:
    PtyListener(int master, std::string slavePath) : master_(master), slavePath_(std::move(slavePath)) {}
    ~PtyListener() override
    {
        if (master_ >= 0)
            close(master_);
    }

    std::unique_ptr<Link> AcceptBefore(uint32_t seconds, GiveUpWaiting giveUp) override
    {
        const int master = std::exchange(master_, -1);
        if (CallerCameBefore(master, std::chrono::steady_clock::now() + std::chrono::seconds(seconds), giveUp))
            return std::make_unique<PtyLink>(master, slavePath_);
        close(master);
        return nullptr;
    }

private:
    int master_;
    std::string slavePath_;
};

} // namespace

std::unique_ptr<Link> OpenPtyLink(int timeoutSeconds, std::string& error, GiveUpWaiting giveUp)
{
    // The slave made raw from the start: no echo of the door's output back
    // into the line, no line buffering of it. The setting stays with the pty
    // after the slave's descriptor closes; the caller opens it anew.
    termios raw{};
    cfmakeraw(&raw);
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
        error = std::string("cannot make a pty: ") + std::strerror(errno);
        return nullptr;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    std::array<char, PATH_MAX> slavePath{};
    const int named = ttyname_r(slave, slavePath.data(), slavePath.size());
    close(slave);
    if (named != 0) {
        error = std::string("cannot name the pty: ") + std::strerror(named);
        close(master);
        return nullptr;
    }
    const std::string path = slavePath.data();
    std::fprintf(stderr, "vellamore: COM line on %s\n", path.c_str());
    std::fflush(stderr);
    return MakeListeningLink(std::make_unique<PtyListener>(master, path), timeoutSeconds, giveUp);
}
