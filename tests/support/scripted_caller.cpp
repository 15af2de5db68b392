#include "tests/support/scripted_caller.h"

#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/virtual_pc/links/telnet_protocol.h"

const std::string RipQuery("\x1b[!\x08 \x08\x08 \x08\x08 \x08", 12);

std::string TelnetNegotiationFlood()
{
    std::string flood;
    for (int option = 0; option < 256; ++option)
        for (uint8_t verb : {Telnet::Will, Telnet::Wont, Telnet::Do, Telnet::Dont})
            flood += std::string{static_cast<char>(Telnet::Iac), static_cast<char>(verb), static_cast<char>(option)};
    return flood;
}

namespace {

// The longest a caller lives; the door's own runs take a few seconds.
constexpr double CallerLifetimeSeconds = 60;
constexpr int PollMilliseconds = 10;

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

int BoundLoopbackSocket(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

ScriptedCaller::ScriptedCaller(Mode mode, std::vector<CallerStep> script)
    : mode_(mode), script_(std::move(script)), start_(std::chrono::steady_clock::now())
{
    stepTimes_.assign(script_.size(), -1);
}

std::unique_ptr<ScriptedCaller> ScriptedCaller::WaitingForTheDoor(std::vector<CallerStep> script)
{
    std::unique_ptr<ScriptedCaller> caller(new ScriptedCaller(Mode::Accepting, std::move(script)));
    caller->listener_ = BoundLoopbackSocket(caller->port_);
    listen(caller->listener_, 1);
    caller->setting_ = "tcp:127.0.0.1:" + std::to_string(caller->port_);
    caller->thread_ = std::thread([raw = caller.get()] { raw->Run(); });
    return caller;
}

std::unique_ptr<ScriptedCaller> ScriptedCaller::DialingTheDoor(std::vector<CallerStep> script)
{
    std::unique_ptr<ScriptedCaller> caller(new ScriptedCaller(Mode::Dialing, std::move(script)));
    caller->port_ = FreeLoopbackPort();
    caller->setting_ = "listen:127.0.0.1:" + std::to_string(caller->port_);
    caller->thread_ = std::thread([raw = caller.get()] { raw->Run(); });
    return caller;
}

std::unique_ptr<ScriptedCaller> ScriptedCaller::OnDescriptor(int fd, std::vector<CallerStep> script)
{
    std::unique_ptr<ScriptedCaller> caller(new ScriptedCaller(Mode::Descriptor, std::move(script)));
    caller->fd_ = fd;
    caller->thread_ = std::thread([raw = caller.get()] { raw->Run(); });
    return caller;
}

ScriptedCaller::~ScriptedCaller()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        close(listener_);
    if (fd_ >= 0)
        close(fd_);
}

void ScriptedCaller::Finish()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

double ScriptedCaller::Now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

bool ScriptedCaller::Connect()
{
    switch (mode_) {
    case Mode::Descriptor:
        return true;
    case Mode::Accepting: {
        pollfd entry{listener_, POLLIN, 0};
        if (poll(&entry, 1, PollMilliseconds) <= 0)
            return false;
        fd_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return fd_ >= 0;
    }
    case Mode::Dialing: {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Loopback(port_);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            fd_ = fd;
            return true;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMilliseconds));
        return false;
    }
    }
    return false;
}

void ScriptedCaller::Run()
{
    while (!Connect()) {
        // A door that ended before it reached the caller leaves nothing to wait for.
        if (stop_ || Now() > CallerLifetimeSeconds)
            return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        start_ = std::chrono::steady_clock::now();
    }
    connected_ = true;
    for (;;) {
        if (hungUp_ || Now() > CallerLifetimeSeconds)
            return;
        pollfd entry{fd_, POLLIN, 0};
        const int ready = poll(&entry, 1, PollMilliseconds);
        if (ready > 0) {
            uint8_t buffer[4096];
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            // End of file, or EIO when the far side of a pty pair has gone.
            if (got <= 0)
                return;
            const double now = Now();
            std::lock_guard<std::mutex> lock(mutex_);
            received_.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
            arrivals_.insert(arrivals_.end(), static_cast<std::size_t>(got), now);
        } else if (stop_) {
            return;
        }
        RunDueSteps();
    }
}

void ScriptedCaller::RunDueSteps()
{
    for (;;) {
        if (nextStep_ >= script_.size())
            return;
        CallerStep& step = script_[nextStep_];
        if (stepReadyAt_ < 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (step.waitFor.empty()) {
                stepReadyAt_ = nextStep_ == 0 ? 0 : stepTimes_[nextStep_ - 1];
            } else {
                const std::size_t found = received_.find(step.waitFor, searchFrom_);
                if (found == std::string::npos)
                    return;
                searchFrom_ = found + step.waitFor.size();
                stepReadyAt_ = arrivals_[searchFrom_ - 1];
            }
        }
        if (Now() < stepReadyAt_ + step.delaySeconds)
            return;
        if (!step.send.empty() && write(fd_, step.send.data(), step.send.size()) < 0)
            return;
        if (step.action)
            step.action();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stepTimes_[nextStep_] = Now();
        }
        if (step.hangUp) {
            close(fd_);
            fd_ = -1;
            hungUp_ = true;
            return;
        }
        ++nextStep_;
        stepReadyAt_ = -1;
    }
}

std::string ScriptedCaller::Received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

double ScriptedCaller::ArrivalOf(const std::string& text, std::size_t from) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t found = received_.find(text, from);
    if (found == std::string::npos || text.empty())
        return -1;
    return arrivals_[found + text.size() - 1];
}

double ScriptedCaller::StepTime(std::size_t index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return index < stepTimes_.size() ? stepTimes_[index] : -1;
}
