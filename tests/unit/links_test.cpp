#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/host/links/fd_link.h"
#include "platform/host/links/line_signals.h"
#include "platform/host/links/link.h"
#include "platform/host/links/telnet_negotiation.h"
#include "platform/host/links/telnet_protocol.h"
#include "platform/host/links/tty_line_settings.h"
#include "platform/host/test_hooks.h"
#include "tests/support/loopback.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_caller.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Generous bounds for a peer that must answer; they only stop a broken
// link from hanging the test, nothing is timed.
constexpr int PatienceMilliseconds = 5000;

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Reads exactly `count` bytes from a descriptor, or fewer when it ends.
Bytes ReadFromPeer(int fd, std::size_t count)
{
    Bytes bytes;
    while (bytes.size() < count) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, PatienceMilliseconds) <= 0)
            break;
        uint8_t buffer[4096];
        const ssize_t got = read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

void WriteToPeer(int fd, const Bytes& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + written, bytes.size() - written);
        ASSERT_GT(put, 0);
        written += static_cast<std::size_t>(put);
    }
}

// Takes `count` bytes from the link, sleeping on its wait descriptor.
Bytes ReceiveFromLink(Link& link, std::size_t count)
{
    Bytes bytes;
    for (int rounds = 0; bytes.size() < count && rounds < 100; ++rounds) {
        uint8_t buffer[4096];
        const std::size_t got = link.Receive(buffer, std::min(sizeof buffer, count - bytes.size()));
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (got > 0 || link.WaitDescriptor() < 0)
            continue;
        pollfd entry{link.WaitDescriptor(), POLLIN, 0};
        poll(&entry, 1, PatienceMilliseconds / 100);
    }
    return bytes;
}

// The bytes go out as one batch, as the machine flushes them before it sleeps.
void SendToLink(Link& link, const Bytes& bytes)
{
    for (uint8_t byte : bytes)
        link.Send(byte);
    link.Flush();
}

std::unique_ptr<Link> Open(const std::string& setting)
{
    std::string error;
    std::unique_ptr<Link> link = OpenLink(setting, error);
    EXPECT_NE(link, nullptr) << error;
    return link;
}

struct SocketPair {
    int door = -1;
    int caller = -1;
    SocketPair()
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            door = fds[0];
            caller = fds[1];
        }
    }
    ~SocketPair()
    {
        if (caller >= 0)
            close(caller);
    }
    void HangUpCaller()
    {
        close(caller);
        caller = -1;
    }
};

// Connects once the door's listening link is up.
int ConnectWhenListening(uint16_t port)
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int fd = ConnectToLoopback(port);
        if (fd >= 0)
            return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

void ExpectBytesBothWays(Link& link, int callerFd)
{
    SendToLink(link, B("ATZ\r\n\x1b[2J"));
    EXPECT_EQ(Text(ReadFromPeer(callerFd, 9)), "ATZ\r\n\x1b[2J");
    WriteToPeer(callerFd, B("RIPSCRIP015410"));
    EXPECT_EQ(Text(ReceiveFromLink(link, 14)), "RIPSCRIP015410");
}

TEST(SocketLink, CarriesBytesBothWaysOnAnInheritedSocket)
{
    SocketPair pair;
    auto link = Open("fd:" + std::to_string(pair.door));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->CarrierDetect());
    EXPECT_TRUE(link->ClearToSend());
    ExpectBytesBothWays(*link, pair.caller);
}

TEST(SocketLink, DropsCarrierWhenTheCallerHangsUpAfterDeliveringWhatCameBefore)
{
    SocketPair pair;
    auto link = Open("fd:" + std::to_string(pair.door));
    ASSERT_NE(link, nullptr);
    WriteToPeer(pair.caller, B("bye"));
    pair.HangUpCaller();
    EXPECT_TRUE(link->CarrierDetect());
    EXPECT_EQ(Text(ReceiveFromLink(*link, 3)), "bye");
    uint8_t byte;
    EXPECT_EQ(link->Receive(&byte, 1), 0u);
    EXPECT_FALSE(link->CarrierDetect());
    EXPECT_EQ(link->WaitDescriptor(), -1);
    // Bytes for a caller who is gone are dropped, never waited for.
    EXPECT_TRUE(link->ClearToSend());
    link->Send('x');
}

TEST(SocketLink, DropsCarrierWhenAWriteFindsTheCallerGone)
{
    SocketPair pair;
    auto link = Open("fd:" + std::to_string(pair.door));
    ASSERT_NE(link, nullptr);
    shutdown(pair.caller, SHUT_RDWR);
    link->Send('x');
    EXPECT_FALSE(link->CarrierDetect());
}

TEST(SocketLink, ConnectsToACallerWithTcp)
{
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    auto link = Open("tcp:127.0.0.1:" + std::to_string(port));
    ASSERT_NE(link, nullptr);
    const int caller = accept(listener, nullptr, nullptr);
    close(listener);
    ExpectBytesBothWays(*link, caller);
    close(caller);
    EXPECT_EQ(ReceiveFromLink(*link, 1).size(), 0u);
    EXPECT_FALSE(link->CarrierDetect());
}

TEST(SocketLink, ListeningTakesOneCallerAndClosesTheListeningSocket)
{
    const uint16_t port = FreeLoopbackPort();
    auto opening = std::async(std::launch::async, [port] { return Open("listen:127.0.0.1:" + std::to_string(port)); });
    const int caller = ConnectWhenListening(port);
    ASSERT_GE(caller, 0);
    auto link = opening.get();
    ASSERT_NE(link, nullptr);
    ExpectBytesBothWays(*link, caller);
    EXPECT_EQ(ConnectToLoopback(port), -1);
    close(caller);
}

TEST(SocketLink, ListensOnAllAddressesWithoutAHost)
{
    const uint16_t port = FreeLoopbackPort();
    auto opening = std::async(std::launch::async, [port] { return Open("listen:" + std::to_string(port)); });
    const int caller = ConnectWhenListening(port);
    ASSERT_GE(caller, 0);
    auto link = opening.get();
    ASSERT_NE(link, nullptr);
    ExpectBytesBothWays(*link, caller);
    close(caller);
}

TEST(SocketLink, IsNotClearToSendWhileMoreThanTheLimitWaitsAndCatchesUpInOrder)
{
    SocketPair pair;
    const int small = 4096;
    setsockopt(pair.door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(pair.caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    auto link = Open("fd:" + std::to_string(pair.door));
    ASSERT_NE(link, nullptr);
    Bytes sent;
    while (link->ClearToSend() && sent.size() < 4 * FdLink::OutgoingLimit) {
        const uint8_t byte = static_cast<uint8_t>(sent.size() * 7);
        link->Send(byte);
        sent.push_back(byte);
    }
    EXPECT_FALSE(link->ClearToSend());
    EXPECT_TRUE(link->CarrierDetect());
    auto reading = std::async(std::launch::async, [&pair, &sent] { return ReadFromPeer(pair.caller, sent.size()); });
    // The link sends what waits whenever it is asked about the line.
    for (int rounds = 0; !link->ClearToSend() && rounds < PatienceMilliseconds; ++rounds)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(link->ClearToSend());
    link->Close();
    EXPECT_EQ(reading.get(), sent);
}

TEST(SocketLink, CloseSendsWhatIsStillBuffered)
{
    SocketPair pair;
    const int small = 4096;
    setsockopt(pair.door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    auto link = Open("fd:" + std::to_string(pair.door));
    ASSERT_NE(link, nullptr);
    const Bytes sent(100000, 'Z');
    SendToLink(*link, sent);
    auto reading = std::async(std::launch::async, [&pair, &sent] { return ReadFromPeer(pair.caller, sent.size()); });
    link->Close();
    EXPECT_EQ(reading.get(), sent);
}

TEST(LineSignals, HangUpSignalDropsTheCarrierOfEveryLink)
{
    SocketPair first, second;
    auto one = Open("fd:" + std::to_string(first.door));
    auto two = Open("fd:" + std::to_string(second.door) + ",telnet");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    raise(SIGHUP);
    EXPECT_FALSE(one->CarrierDetect());
    EXPECT_FALSE(two->CarrierDetect());
    ClearHangUpSignal();
    EXPECT_TRUE(one->CarrierDetect());
}

TEST(StdioLink, CarriesBytesBothWaysAndDropsCarrierAtEndOfInput)
{
    int input[2], output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    const int savedIn = dup(STDIN_FILENO), savedOut = dup(STDOUT_FILENO);
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    close(input[0]);
    close(output[1]);
    {
        auto link = Open("stdio");
        ASSERT_NE(link, nullptr);
        SendToLink(*link, B("hello"));
        EXPECT_EQ(Text(ReadFromPeer(output[0], 5)), "hello");
        WriteToPeer(input[1], B("R"));
        close(input[1]);
        EXPECT_EQ(Text(ReceiveFromLink(*link, 1)), "R");
        EXPECT_EQ(ReceiveFromLink(*link, 1).size(), 0u);
        EXPECT_FALSE(link->CarrierDetect());
        link->Close();
    }
    dup2(savedIn, STDIN_FILENO);
    dup2(savedOut, STDOUT_FILENO);
    close(savedIn);
    close(savedOut);
    close(output[0]);
}

TEST(StdioLink, OnATerminalNeitherEchoesNorHoldsBackTheCallersBytes)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    const int savedIn = dup(STDIN_FILENO), savedOut = dup(STDOUT_FILENO);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    {
        auto link = Open("stdio");
        ASSERT_NE(link, nullptr);
        // No line buffering: the bytes arrive without a line end; Ctrl-C is a byte.
        WriteToPeer(master, B("ab"));
        EXPECT_EQ(Text(ReceiveFromLink(*link, 3)), "ab\x03");
        // No echo: the first byte back at the caller is the door's own.
        SendToLink(*link, B("Z\n"));
        EXPECT_EQ(Text(ReadFromPeer(master, 2)), "Z\n");
        link->Close();
    }
    termios mode{};
    tcgetattr(slave, &mode);
    EXPECT_TRUE(mode.c_lflag & ECHO) << "the terminal's mode comes back at Close";
    EXPECT_TRUE(mode.c_lflag & ICANON);
    dup2(savedIn, STDIN_FILENO);
    dup2(savedOut, STDOUT_FILENO);
    close(savedIn);
    close(savedOut);
    close(slave);
    close(master);
}

// The pty link prints its slave's path on standard error and waits for a
// caller to open it.
struct PtyOpening {
    std::unique_ptr<Link> link;
    int slave = -1;
    std::string notice;
};

PtyOpening OpenPtyAsCaller()
{
    PtyOpening result;
    int errorPipe[2];
    if (pipe(errorPipe) != 0)
        return result;
    std::fflush(stderr);
    const int savedError = dup(STDERR_FILENO);
    dup2(errorPipe[1], STDERR_FILENO);
    close(errorPipe[1]);
    auto opening = std::async(std::launch::async, [] { return Open("pty"); });
    std::string line;
    char c;
    while (read(errorPipe[0], &c, 1) == 1 && c != '\n')
        line.push_back(c);
    result.notice = line;
    const std::string prefix = "vellamore: COM line on ";
    if (line.rfind(prefix, 0) == 0)
        result.slave = open(line.substr(prefix.size()).c_str(), O_RDWR | O_NOCTTY);
    result.link = opening.get();
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    close(errorPipe[0]);
    return result;
}

TEST(PtyLink, NamesItsSlaveAndCarriesRawBytesBothWays)
{
    PtyOpening pty = OpenPtyAsCaller();
    EXPECT_TRUE(pty.notice.rfind("vellamore: COM line on /dev/pts/", 0) == 0) << pty.notice;
    ASSERT_GE(pty.slave, 0);
    ASSERT_NE(pty.link, nullptr);
    EXPECT_TRUE(pty.link->CarrierDetect());
    // Raw both ways: no CR added to the LF, nothing echoed back to the door.
    SendToLink(*pty.link, B("A\nB\x1b[!"));
    EXPECT_EQ(Text(ReadFromPeer(pty.slave, 6)), "A\nB\x1b[!");
    WriteToPeer(pty.slave, B("r\x03\r"));
    EXPECT_EQ(Text(ReceiveFromLink(*pty.link, 3)), "r\x03\r");
    close(pty.slave);
    EXPECT_EQ(ReceiveFromLink(*pty.link, 1).size(), 0u);
    EXPECT_FALSE(pty.link->CarrierDetect());
}

// Two linked ptys made by socat: the door opens one as a serial device, the
// test is the caller on the other.
class SocatPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ToolInstalled("socat")) << InstallHint("socat");
        char pattern[] = "/tmp/links-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        doorSide_ = directory_ + "/door";
        callerSide_ = directory_ + "/caller";
        socat_ = fork();
        if (socat_ == 0) {
            const std::string a = "pty,raw,echo=0,link=" + doorSide_;
            const std::string b = "pty,raw,echo=0,link=" + callerSide_;
            execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 500 && !(std::filesystem::exists(doorSide_) && std::filesystem::exists(callerSide_)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(std::filesystem::exists(callerSide_));
    }
    void TearDown() override
    {
        if (socat_ > 0) {
            kill(socat_, SIGTERM);
            waitpid(socat_, nullptr, 0);
        }
        if (!directory_.empty())
            std::filesystem::remove_all(directory_);
    }

    std::string directory_, doorSide_, callerSide_;
    pid_t socat_ = -1;
};

TEST_F(SocatPair, TtyLinkCarriesBytesAndSetsTheFrame)
{
    auto link = Open("tty:" + doorSide_);
    ASSERT_NE(link, nullptr);
    const int caller = open(callerSide_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(caller, 0);
    // A pty has no modem lines: carrier and clear to send are on.
    EXPECT_TRUE(link->CarrierDetect());
    EXPECT_TRUE(link->ClearToSend());
    link->SetModemControl(true, true);
    ExpectBytesBothWays(*link, caller);

    // A pty keeps the speed but forces 8 bits without parity, so only the
    // speed shows here; the frame bits have their own table.
    const int observer = open(doorSide_.c_str(), O_RDWR | O_NOCTTY);
    termios mode{};
    link->SetLineSettings(19200, 0x03);
    tcgetattr(observer, &mode);
    EXPECT_EQ(cfgetospeed(&mode), static_cast<speed_t>(B19200));
    EXPECT_TRUE(mode.c_cflag & CLOCAL);
    EXPECT_FALSE(mode.c_cflag & HUPCL);
    link->SetLineSettings(2450, 0x03);
    tcgetattr(observer, &mode);
    EXPECT_EQ(cfgetospeed(&mode), static_cast<speed_t>(B2400));
    // A rate of 0 keeps the speed instead of hanging up the line.
    link->SetLineSettings(0, 0x03);
    tcgetattr(observer, &mode);
    EXPECT_EQ(cfgetospeed(&mode), static_cast<speed_t>(B2400));
    close(observer);
    close(caller);
}

TEST_F(SocatPair, TtyLinkDropsCarrierWhenTheOtherSideGoes)
{
    auto link = Open("tty:" + doorSide_);
    ASSERT_NE(link, nullptr);
    const int caller = open(callerSide_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(caller, 0);
    EXPECT_TRUE(link->CarrierDetect());
    kill(socat_, SIGTERM);
    waitpid(socat_, nullptr, 0);
    socat_ = -1;
    EXPECT_EQ(ReceiveFromLink(*link, 1).size(), 0u);
    EXPECT_FALSE(link->CarrierDetect());
    close(caller);
}

TEST(TtyLineSettings, TurnsLineControlIntoATermiosFrame)
{
    struct Case {
        uint8_t lineControl;
        tcflag_t flags;
    };
    const Case cases[] = {
        {0x03, CS8},                                 // 8N1
        {0x00, CS5},                                 // 5N1
        {0x01, CS6},
        {0x02, CS7},
        {0x07, CS8 | CSTOPB},                        // 8N2
        {0x0B, CS8 | PARENB | PARODD},               // 8O1
        {0x1A, CS7 | PARENB},                        // 7E1
        {0x1E, CS7 | PARENB | CSTOPB},               // 7E2
        {0x2B, CS8 | PARENB | PARODD | CMSPAR},      // 8M1
        {0x3B, CS8 | PARENB | CMSPAR},               // 8S1
        {0x23, CS8},                                 // stick without parity enable
        {0x43, CS8},                                 // break is no frame bit
        {0x83, CS8},                                 // nor is the divisor latch bit
    };
    for (const Case& c : cases)
        EXPECT_EQ(TermiosFrameFlags(c.lineControl), c.flags) << std::hex << int(c.lineControl);
}

TEST(TtyLineSettings, TakesTheNearestStandardSpeed)
{
    struct Case {
        uint32_t bitsPerSecond;
        speed_t speed;
    };
    const Case cases[] = {
        {300, B300},       {1200, B1200},     {2400, B2400},     {19200, B19200},     {38400, B38400},
        {57600, B57600},   {115200, B115200}, {16457, B19200},   {14400, B19200},     {28800, B38400},
        {1, B50},          {7200, B9600},     {5000000, B921600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestTermiosSpeed(c.bitsPerSecond), c.speed) << c.bitsPerSecond;
}

TEST(OpenLink, RefusesBadSettingsWithAReason)
{
    struct Case {
        const char* setting;
        const char* reason;
    };
    const Case cases[] = {
        {"", "expected one of stdio, tcp:HOST:PORT"},
        {"serial", "expected one of"},
        {"tcp:", "expected tcp:HOST:PORT"},
        {"tcp:localhost", "expected tcp:HOST:PORT"},
        {"tcp::23", "expected tcp:HOST:PORT"},
        {"tcp:localhost:0", "port must be a number from 1 to 65535"},
        {"tcp:localhost:70000", "port must be a number from 1 to 65535"},
        {"tcp:localhost:telnet", "port must be a number from 1 to 65535"},
        {"listen:", "port must be a number"},
        {"listen:host:", "port must be a number"},
        {"fd:", "expected fd:N"},
        {"fd:-1", "expected fd:N"},
        {"fd:999999", "descriptor 999999 is not open"},
        {"tty:", "expected tty:DEVICE"},
        {"tty:/nonexistent/ttyS9", "cannot open /nonexistent/ttyS9"},
        {"tty:/dev/null", "/dev/null is not a serial device"},
        {"pty,telnet", ",telnet goes only after a socket link"},
        {"tty:/dev/ttyS0,telnet", ",telnet goes only after a socket link"},
        {"tcp:localhost:23,rlogin", "the only option after a comma is telnet"},
        {"tcp:[::1:23", "expected tcp:HOST:PORT"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(OpenLink(c.setting, error), nullptr) << c.setting;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.setting << " gave: " << error;
        EXPECT_NE(error.find(std::string("\"") + c.setting + "\""), std::string::npos) << error;
    }
}

TEST(OpenLink, ReportsACallerThatIsNotThere)
{
    const uint16_t port = FreeLoopbackPort();
    std::string error;
    EXPECT_EQ(OpenLink("tcp:127.0.0.1:" + std::to_string(port), error), nullptr);
    EXPECT_NE(error.find("cannot connect to 127.0.0.1:" + std::to_string(port)), std::string::npos) << error;
}

constexpr uint8_t Iac = Telnet::Iac, Will = Telnet::Will, Wont = Telnet::Wont, Do = Telnet::Do,
                  Dont = Telnet::Dont, Sb = Telnet::Sb, Se = Telnet::Se;
constexpr uint8_t Nop = 241, Ga = 249, TerminalType = 24, WindowSize = 31;

// Everything the link has now, without waiting: on a socket pair a write
// is in the other end when it returns.
Bytes DrainLink(Link& link)
{
    Bytes bytes;
    uint8_t buffer[256];
    while (std::size_t got = link.Receive(buffer, sizeof buffer))
        bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
}

Bytes DrainPeer(int fd)
{
    Bytes bytes;
    uint8_t buffer[256];
    ssize_t got;
    while ((got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
}

TEST(SocketLink, SendsInBatchesWhenFlushedOrWhenABatchIsFull)
{
    SocketPair pair;
    auto link = Open("fd:" + std::to_string(pair.door));
    ASSERT_NE(link, nullptr);
    for (int i = 0; i < 10; ++i)
        link->Send('a');
    EXPECT_TRUE(DrainPeer(pair.caller).empty());
    EXPECT_EQ(link->WriteWaitDescriptor(), pair.door);
    link->Flush();
    EXPECT_EQ(DrainPeer(pair.caller), Bytes(10, 'a'));
    EXPECT_EQ(link->WriteWaitDescriptor(), -1);
    for (std::size_t i = 0; i < FdLink::SendBatch; ++i)
        link->Send('b');
    EXPECT_EQ(DrainPeer(pair.caller), Bytes(FdLink::SendBatch, 'b'));
}

struct TelnetCase {
    const char* name;
    Bytes fromCaller;
    Bytes data;    // what the door receives
    Bytes replies; // what the caller gets back
};

const std::vector<TelnetCase> TelnetCases = {
    {"plain bytes pass", B("RIPSCRIP015410"), B("RIPSCRIP015410"), {}},
    {"doubled IAC is one 0xFF", {'a', Iac, Iac, 'b'}, {'a', 0xFF, 'b'}, {}},
    {"refused option", {'R', Iac, Will, TerminalType, 'I'}, B("RI"), {Iac, Dont, TerminalType}},
    {"acknowledgements get no reply", {Iac, Do, 0, Iac, Will, 0, Iac, Do, 1, 'x'}, B("x"), {}},
    {"refusals of our offers get no reply", {Iac, Dont, 1, Iac, Wont, 3, 'x'}, B("x"), {}},
    {"option 255", {Iac, Do, 0xFF, 'x'}, B("x"), {Iac, Wont, 0xFF}},
    {"other commands dropped", {'a', Iac, Nop, 'b', Iac, Ga, 'c'}, B("abc"), {}},
    {"subnegotiation dropped", {'a', Iac, Sb, WindowSize, 0, 80, 0, 24, Iac, Se, 'b'}, B("ab"), {}},
    {"IAC IAC inside subnegotiation", {Iac, Sb, TerminalType, Iac, Iac, Se, 'q', Iac, Se, 'z'}, B("z"), {}},
    {"stray SE dropped", {'a', Iac, Se, 'b'}, B("ab"), {}},
    {"command after subnegotiation", {Iac, Sb, 1, 2, Iac, Se, Iac, Do, WindowSize, 'k'}, B("k"), {Iac, Wont, WindowSize}},
};

TEST(TelnetLink, TakesCommandsOutOfTheStreamWhereverTheReadsSplitIt)
{
    for (const TelnetCase& c : TelnetCases) {
        for (std::size_t split = 0; split <= c.fromCaller.size(); ++split) {
            SocketPair pair;
            auto link = Open("fd:" + std::to_string(pair.door) + ",telnet");
            ASSERT_NE(link, nullptr);
            link->SetModemControl(true, true);
            EXPECT_EQ(DrainPeer(pair.caller).size(), 15u);
            WriteToPeer(pair.caller, Bytes(c.fromCaller.begin(), c.fromCaller.begin() + split));
            Bytes data = DrainLink(*link);
            std::size_t kept = link->TakeUndeliveredCount();
            WriteToPeer(pair.caller, Bytes(c.fromCaller.begin() + split, c.fromCaller.end()));
            const Bytes rest = DrainLink(*link);
            kept += link->TakeUndeliveredCount();
            data.insert(data.end(), rest.begin(), rest.end());
            EXPECT_EQ(data, c.data) << c.name << ", split at " << split;
            // Every byte the link took off the line is either data or its own.
            EXPECT_EQ(kept, c.fromCaller.size() - c.data.size()) << c.name << ", split at " << split;
            EXPECT_EQ(DrainPeer(pair.caller), c.replies) << c.name << ", split at " << split;
            EXPECT_TRUE(link->CarrierDetect()) << c.name;
        }
    }
}

TEST(TelnetNegotiation, OffersBinarySuppressGoAheadAndEchoAtConnect)
{
    TelnetNegotiation negotiation;
    EXPECT_EQ(negotiation.Opening(), (Bytes{Iac, Will, 0, Iac, Do, 0, Iac, Will, 3, Iac, Do, 3, Iac, Will, 1}));
}

TEST(TelnetNegotiation, AnswersEachRequestOnceAndRefusesOtherOptions)
{
    struct Step {
        uint8_t verb;
        uint8_t option;
        Bytes reply;
    };
    const std::vector<Step> steps = {
        {Do, 0, {}},                           // acknowledges our WILL BINARY
        {Will, 0, {}},                         // acknowledges our DO BINARY
        {Do, TerminalType, {Iac, Wont, TerminalType}},
        {Will, TerminalType, {Iac, Dont, TerminalType}},
        {Will, 1, {Iac, Dont, 1}},             // the caller must not echo
        {Dont, 1, {}},                         // refuses our WILL ECHO
        {Do, 1, {Iac, Will, 1}},               // then asks for it after all
        {Do, 1, {}},                           // already on
        {Dont, 1, {Iac, Wont, 1}},             // on to off is confirmed
        {Wont, 3, {}},                         // refuses our DO SGA
        {Will, 3, {Iac, Do, 3}},
        {Wont, 3, {Iac, Dont, 3}},
        {Dont, TerminalType, {}},              // already off
        {Wont, WindowSize, {}},
    };
    TelnetNegotiation negotiation;
    negotiation.Opening();
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(negotiation.Answer(steps[i].verb, steps[i].option), steps[i].reply) << "step " << i;
    EXPECT_TRUE(negotiation.DoorWill(0));
    EXPECT_FALSE(negotiation.DoorWill(1));
    EXPECT_TRUE(negotiation.CallerWill(0));
    EXPECT_FALSE(negotiation.CallerWill(3));
}

TEST(TelnetNegotiation, AnswersAFloodOfRequestsWithAFewRepliesPerOption)
{
    TelnetNegotiation negotiation;
    negotiation.Opening();
    std::size_t replyBytes = 0;
    for (int round = 0; round < 50; ++round)
        for (int option = 0; option < 256; ++option)
            for (uint8_t verb : {Do, Dont, Will, Wont})
                replyBytes += negotiation.Answer(verb, static_cast<uint8_t>(option)).size();
    // Two answers for each option of each side, three bytes each.
    EXPECT_LE(replyBytes, 256u * 2 * TelnetNegotiation::AnswersPerOption * 3);
    EXPECT_GT(replyBytes, 0u);
    // A turn-off is still obeyed once the answers are used up.
    EXPECT_EQ(negotiation.Answer(Do, 1), Bytes{});
    EXPECT_FALSE(negotiation.DoorWill(1));
}

TEST(TelnetLink, EndsEachReadDuringEndlessNegotiationAndSendsOnlyAFewReplies)
{
    SocketPair pair;
    auto link = Open("fd:" + std::to_string(pair.door) + ",telnet");
    ASSERT_NE(link, nullptr);
    fcntl(pair.caller, F_SETFL, fcntl(pair.caller, F_GETFL) | O_NONBLOCK);
    const std::string requests = TelnetNegotiationFlood();
    const Bytes flood(requests.begin(), requests.end());
    // The caller sends requests without pause and never reads a reply.
    std::atomic<bool> stop{false};
    std::thread caller([&] {
        std::size_t at = 0;
        while (!stop.load()) {
            const ssize_t put = write(pair.caller, flood.data() + at, flood.size() - at);
            if (put > 0)
                at = (at + static_cast<std::size_t>(put)) % flood.size();
            else
                std::this_thread::yield();
        }
    });
    std::size_t data = 0;
    for (int call = 0; call < 2000; ++call) {
        uint8_t buffer[16];
        data += link->Receive(buffer, sizeof buffer); // returns although commands keep coming
    }
    stop.store(true);
    caller.join();
    EXPECT_EQ(data, 0u);
    EXPECT_TRUE(link->CarrierDetect());
    // The opening, then at most two answers for each option of each side.
    EXPECT_LE(DrainPeer(pair.caller).size(), 15u + 256u * 2 * TelnetNegotiation::AnswersPerOption * 3);
}

TEST(TelnetLink, NegotiatesWhenTheDoorRaisesDtrDoublesIacAndAnswers)
{
    SocketPair pair;
    auto link = Open("fd:" + std::to_string(pair.door) + ",telnet");
    ASSERT_NE(link, nullptr);
    // Until the door opens its port the caller hears nothing, not even the
    // answer to a request it made.
    WriteToPeer(pair.caller, {'x', Iac, Do, WindowSize});
    EXPECT_EQ(Text(DrainLink(*link)), "x");
    link->SetModemControl(false, true);
    EXPECT_TRUE(DrainPeer(pair.caller).empty());

    link->SetModemControl(true, true);
    EXPECT_EQ(ReadFromPeer(pair.caller, 18),
              (Bytes{Iac, Will, 0, Iac, Do, 0, Iac, Will, 3, Iac, Do, 3, Iac, Will, 1, Iac, Wont, WindowSize}));
    link->SetModemControl(false, false);
    link->SetModemControl(true, true);
    EXPECT_TRUE(DrainPeer(pair.caller).empty()) << "the opening goes out once";

    SendToLink(*link, {'a', 0xFF, 'b'});
    EXPECT_EQ(ReadFromPeer(pair.caller, 4), (Bytes{'a', 0xFF, 0xFF, 'b'}));

    WriteToPeer(pair.caller, {'R', Iac, Do, TerminalType, 'I'});
    EXPECT_EQ(Text(ReceiveFromLink(*link, 2)), "RI");
    EXPECT_EQ(ReadFromPeer(pair.caller, 3), (Bytes{Iac, Wont, TerminalType}));
}

} // namespace
