// The links on a descriptor of this process or a terminal device: standard
// I/O, a pty the door makes, a serial device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <memory>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "platform/virtual_pc/links/open_link.h"
#include "platform/posix/links/tty_line_settings.h"
#include "tests/support/link_peer.h"
#include "tests/support/run_program.h"
#include "tests/support/serial_pair.h"

namespace {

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

// The pty link prints its slave's path on standard error; the door then
// waits for a caller to open it.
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
    if (result.link != nullptr && !result.link->WaitForCaller(PatienceMilliseconds / 1000))
        result.link.reset();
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

// The door's link on one end of a socat pair, the test the caller on the other.
class SocatPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ToolInstalled("socat")) << InstallHint("socat");
        pair_ = std::make_unique<SerialPair>();
        ASSERT_TRUE(pair_->Ready());
        doorSide_ = pair_->DoorSide();
        callerSide_ = pair_->CallerSide();
    }

    std::unique_ptr<SerialPair> pair_;
    std::string doorSide_, callerSide_;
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
    pair_->Stop();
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

} // namespace
