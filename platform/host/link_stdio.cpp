// The caller on standard input and standard output, as under inetd or a
// BBS that pipes the line through the door. Standard output then belongs to
// the caller alone; the host sends its own reports to standard error.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/host/fd_link.h"
#include "platform/host/link_kinds.h"

namespace {

bool IsSocket(int fd)
{
    struct stat status{};
    return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

// A terminal as the line goes raw, so the caller's bytes are neither
// echoed nor taken as line editing or signals; Close puts it back.
class StdioLink : public FdLink {
public:
    StdioLink() : FdLink(STDIN_FILENO, STDOUT_FILENO, ChooseIo(), false)
    {
        if (tcgetattr(STDIN_FILENO, &savedMode_) != 0)
            return;
        termios raw = savedMode_;
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        terminalChanged_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    // BeforeClose must run while this is still a StdioLink.
    ~StdioLink() override { Close(); }

protected:
    void BeforeClose() override
    {
        if (!terminalChanged_)
            return;
        tcsetattr(STDIN_FILENO, TCSADRAIN, &savedMode_);
        terminalChanged_ = false;
    }

private:
    static FdIo ChooseIo()
    {
        return IsSocket(STDIN_FILENO) && IsSocket(STDOUT_FILENO) ? FdIo::SharedSocket : FdIo::SharedPolled;
    }

    termios savedMode_{};
    bool terminalChanged_ = false;
};

} // namespace

std::unique_ptr<Link> OpenStdioLink(std::string&) { return std::make_unique<StdioLink>(); }
