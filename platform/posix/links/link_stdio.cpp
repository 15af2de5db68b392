// The caller on standard input and standard output, as under inetd or a
// BBS that pipes the line through the door. Standard output then belongs to
// the caller alone; the host sends its own reports to standard error.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/links/fd_link.h"
#include "platform/posix/links/line_terminals.h"
#include "platform/virtual_pc/os/link_kinds.h"

namespace {

bool IsSocket(int fd)
{
    struct stat status{};
    return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

// Pipes and terminals can be opened again by name. A regular file cannot
// usefully: the new description would lose the shell's append mode and
// offset, and a file never blocks anyway.
bool IsPipeOrTerminal(int fd)
{
    struct stat status{};
    return fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode));
}

// Standard input and output are shared with the parent, so their flags stay
// as they are. A pipe or terminal is opened afresh instead, which gives
// descriptors of our own that may be non-blocking.
struct Descriptors {
    int input = STDIN_FILENO;
    int output = STDOUT_FILENO;
    FdIo io = FdIo::SharedPolled;
    bool own = false;
};

Descriptors ChooseDescriptors()
{
    Descriptors chosen;
    if (IsSocket(STDIN_FILENO) && IsSocket(STDOUT_FILENO)) {
        chosen.io = FdIo::SharedSocket;
        return chosen;
    }
    if (!IsPipeOrTerminal(STDIN_FILENO) || !IsPipeOrTerminal(STDOUT_FILENO))
        return chosen;
    const int input = open("/proc/self/fd/0", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const int output = open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (input >= 0 && output >= 0)
        return Descriptors{input, output, FdIo::OwnNonBlocking, true};
    if (input >= 0)
        close(input);
    if (output >= 0)
        close(output);
    return chosen;
}

// A terminal as the line goes raw, so the caller's bytes are neither
// echoed nor taken as line editing or signals; Close puts it back.
class StdioLink : public FdLink {
public:
    explicit StdioLink(const Descriptors& descriptors)
        : FdLink(descriptors.input, descriptors.output, descriptors.io, descriptors.own)
    {
        if (tcgetattr(STDIN_FILENO, &savedMode_) != 0)
            return;
        termios raw = savedMode_;
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        terminalChanged_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        if (terminalChanged_)
            RememberLineTerminal(STDIN_FILENO, savedMode_);
    }
    // BeforeClose must run while this is still a StdioLink.
    ~StdioLink() override { Close(); }

protected:
    void BeforeClose() override
    {
        if (!terminalChanged_)
            return;
        tcsetattr(STDIN_FILENO, TCSANOW, &savedMode_);
        ForgetLineTerminal(STDIN_FILENO);
        terminalChanged_ = false;
    }

private:
    termios savedMode_{};
    bool terminalChanged_ = false;
};

// Standard input that is the door's controlling terminal while another
// process group has it in the foreground is no line the door can take: a
// read would stop the door (SIGTTIN) or fail, and its settings are that
// group's.
bool TerminalOfAnotherGroup(int fd)
{
    const pid_t foreground = tcgetpgrp(fd);
    return foreground >= 0 && foreground != getpgrp();
}

} // namespace

std::unique_ptr<Link> OpenStdioLink(std::string& error)
{
    if (TerminalOfAnotherGroup(STDIN_FILENO)) {
        error = "standard input is the door's terminal, and the door runs in the background of it";
        return nullptr;
    }
    return std::make_unique<StdioLink>(ChooseDescriptors());
}
