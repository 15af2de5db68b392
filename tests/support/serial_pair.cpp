#include "tests/support/serial_pair.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

SerialPair::SerialPair() : doorSide_(directory_ / "door"), callerSide_(directory_ / "caller")
{
    socat_ = fork();
    if (socat_ == 0) {
        const std::string a = "pty,raw,echo=0,link=" + doorSide_;
        const std::string b = "pty,raw,echo=0,link=" + callerSide_;
        execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 500 && !Ready(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

SerialPair::~SerialPair() { Stop(); }

bool SerialPair::Ready() const { return FileExistsOnHost(doorSide_) && FileExistsOnHost(callerSide_); }

int SerialPair::OpenCallerSide() const
{
    const int line = open(callerSide_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line < 0)
        return -1;
    termios mode{};
    tcgetattr(line, &mode);
    cfmakeraw(&mode);
    tcsetattr(line, TCSANOW, &mode);
    return line;
}

speed_t SerialPair::DoorSideSpeed() const
{
    const int observer = open(doorSide_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (observer < 0)
        return B0;
    termios mode{};
    const speed_t speed = tcgetattr(observer, &mode) == 0 ? cfgetospeed(&mode) : B0;
    close(observer);
    return speed;
}

void SerialPair::Stop()
{
    if (socat_ <= 0)
        return;
    kill(socat_, SIGTERM);
    waitpid(socat_, nullptr, 0);
    socat_ = -1;
}
