// A real serial device as the line. The UART's divisor and line control set
// the device's speed and frame, its modem control drives DTR and RTS, and
// DCD and CTS come from the device. A device without modem lines (a pty)
// reads as DCD and CTS on for as long as its other end is open.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/links/fd_link.h"
#include "platform/posix/links/line_terminals.h"
#include "platform/virtual_pc/os/link_kinds.h"
#include "platform/posix/links/tty_line_settings.h"

namespace {

bool NoModemLines(int error) { return error == ENOTTY || error == EINVAL; }

// Close waits at most this long for the device to send what it holds
// before its settings change back.
constexpr int DrainMilliseconds = 2000;
constexpr int DrainPollMilliseconds = 10;

int BytesUnsent(int fd)
{
    int count = 0;
    return ioctl(fd, TIOCOUTQ, &count) == 0 ? count : 0;
}

class TtyLink : public FdLink {
public:
    // `found` is the device's settings as the link found them: they are
    // given back at every end, but with HUPCL off, so that the close keeps
    // DTR up for the BBS that takes the caller back.
    TtyLink(int fd, const termios& found) : FdLink(fd, fd, FdIo::OwnNonBlocking, true), givenBack_(found)
    {
        givenBack_.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
        RememberLineTerminal(fd, givenBack_);
        int status = 0;
        if (ioctl(fd, TIOCMGET, &status) != 0 && NoModemLines(errno))
            modemLines_ = false;
        termios mode{};
        if (tcgetattr(fd, &mode) == 0)
            appliedSpeed_ = cfgetospeed(&mode);
    }
    ~TtyLink() override { Close(); }

    void SetModemControl(bool dtr, bool rts) override
    {
        if (!modemLines_ || peerGone())
            return;
        const int wanted = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
        if (wanted == appliedModemControl_)
            return;
        const int lower = (TIOCM_DTR | TIOCM_RTS) & ~wanted;
        if (wanted != 0)
            ioctl(readFd(), TIOCMBIS, &wanted);
        if (lower != 0)
            ioctl(readFd(), TIOCMBIC, &lower);
        appliedModemControl_ = wanted;
    }

    void SetLineSettings(uint32_t bitsPerSecond, uint8_t lineControl) override
    {
        // Rate 0 would be B0, which hangs up the line: the speed stays then.
        const speed_t speed = bitsPerSecond == 0 ? appliedSpeed_ : NearestTermiosSpeed(bitsPerSecond);
        const uint8_t frame = lineControl & Uart::LcrFrameBits;
        if (speed == appliedSpeed_ && frame == appliedFrame_)
            return;
        termios mode{};
        if (tcgetattr(readFd(), &mode) != 0)
            return;
        mode.c_cflag &= ~TermiosFrameMask;
        mode.c_cflag |= TermiosFrameFlags(frame);
        cfsetispeed(&mode, speed);
        cfsetospeed(&mode, speed);
        tcsetattr(readFd(), TCSANOW, &mode);
        appliedSpeed_ = speed;
        appliedFrame_ = frame;
    }

protected:
    void BeforeClose() override
    {
        for (int waited = 0; waited < DrainMilliseconds && BytesUnsent(readFd()) > 0; waited += DrainPollMilliseconds)
            usleep(DrainPollMilliseconds * 1000);
        tcsetattr(readFd(), TCSANOW, &givenBack_);
        ForgetLineTerminal(readFd());
    }

    bool ModemCarrier() override { return ModemLine(TIOCM_CAR); }
    bool ModemClearToSend() override { return ModemLine(TIOCM_CTS); }

private:
    bool ModemLine(int line)
    {
        if (!modemLines_)
            return true;
        int status = 0;
        if (ioctl(readFd(), TIOCMGET, &status) == 0)
            return status & line;
        if (NoModemLines(errno)) {
            modemLines_ = false;
            return true;
        }
        MarkPeerGone();
        return false;
    }

    termios givenBack_;
    bool modemLines_ = true;
    int appliedModemControl_ = -1;
    speed_t appliedSpeed_ = B0;
    int appliedFrame_ = -1;
};

} // namespace

std::unique_ptr<Link> OpenTtyLink(const std::string& device, std::string& error)
{
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + device + ": " + std::strerror(errno);
        return nullptr;
    }
    termios found{};
    if (tcgetattr(fd, &found) != 0) {
        error = device + " is not a serial device: " + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    termios mode = found;
    cfmakeraw(&mode);
    // CLOCAL: the door reads DCD itself. No HUPCL: closing must not drop DTR,
    // the BBS takes the caller back afterwards. No CRTSCTS: the UART driver
    // waits for CTS itself.
    mode.c_cflag |= CLOCAL | CREAD;
    mode.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CRTSCTS);
    // VMIN 1: with O_NONBLOCK an empty read is EAGAIN, not 0 (which means hang-up).
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &mode) != 0) {
        error = "cannot set up " + device + ": " + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    return std::make_unique<TtyLink>(fd, found);
}
