// The serial driver's receive, transmit and carrier: the interrupt handler
// and its ring, flow control, and the waits of WaitChar and SendChar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/door_info.h"
#include "platform/hardware.h"
#include "platform/virtual_pc/pc/uart_model.h"
#include "platform/posix/life/test_hooks.h"
#include "serial/serial_port.h"
#include "tests/support/case_names.h"
#include "tests/support/serial_driver_fixture.h"

namespace {

TEST_F(SerialDriver, HandlerAcknowledgesSlaveBeforeMaster)
{
    auto line = AttachScriptedLine(3, 10);
    DoorInfo.IrqOverride = 10;
    OpenPort(3);
    SetLineParams(19200, 8, 0, 1);
    line->Queue("A");
    Settle();
    StartTrace();
    Settle();
    const std::vector<std::string> events = StopTrace();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "interrupt 72");
    EXPECT_EQ(events[events.size() - 2], "out 0A0,20");
    EXPECT_EQ(events.back(), "out 020,20");
    EXPECT_EQ(RingContents(), "A");
}

struct FlowCase {
    const char* name;
    bool xonXoff;
    std::vector<std::string> arrivals; // each is one entry of the handler
    std::string ring;
    bool held;
};

void PrintTo(const FlowCase& c, std::ostream* out) { *out << c.name; }

class HandlerFlowControl : public SerialDriver, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(HandlerFlowControl, StoresAndHoldsAsTheBytesSay)
{
    const FlowCase& c = GetParam();
    auto line = OpenLine();
    XonXoff = c.xonXoff;
    for (const std::string& bytes : c.arrivals)
        Arrive(*line, bytes);
    EXPECT_EQ(RingContents(), c.ring);
    EXPECT_EQ(XoffHeld, c.held);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerFlowControl,
    ::testing::Values(FlowCase{"XoffThenByte", true, {"\x13"}, "", true},
                      FlowCase{"ByteReleasesXoff", true, {"\x13", "A"}, "A", false},
                      FlowCase{"XonReleases", true, {"\x13", "\x11"}, "", false},
                      FlowCase{"LoneXon", true, {"\x11"}, "", false},
                      FlowCase{"OffStoresBoth", false, {"\x13\x11"}, "\x13\x11", false},
                      FlowCase{"OffByteClearsHold", false, {"\x13"}, "\x13", false}),
    NameOfCase);

TEST_F(SerialDriver, XoffEndsTheEntryAndTheRestWaitsInTheUart)
{
    auto line = OpenLine();
    line->Queue("A\x13" "B");
    Settle(); // the UART takes the three bytes
    Settle(); // its time-out: one entry of the handler
    EXPECT_EQ(RingContents(), "A");
    EXPECT_TRUE(XoffHeld);
    EXPECT_EQ(MachineUart(1)->ReceiveLevel(), 1u);
    Settle(); // the next time-out: the next entry
    EXPECT_EQ(RingContents(), "AB");
    EXPECT_FALSE(XoffHeld);
}

TEST_F(SerialDriver, BytesBehindAnXoffAboveTheTriggerLevelStillArrive)
{
    // The receive line stays up while the FIFO holds 14 bytes or more, so
    // the edge-triggered controller would see no new request after the
    // entry that ended on the XOFF: the handler must raise a fresh one.
    auto line = OpenLine();
    const std::string burst(30, 'b');
    line->Queue("a\x13" + burst + "\x11" + "c");
    for (int i = 0; i < 40; ++i)
        Settle();
    EXPECT_EQ(RingContents(), "a" + burst + "c");
    EXPECT_FALSE(XoffHeld);
}

// With interrupts off for a while (a port write, a slow BIOS call) the FIFO
// fills; an entry that ends on an XON or XOFF then leaves 14 bytes or more
// behind it, which keep the receive line up. Each such entry must raise a
// fresh request for them, the XON's as well as the XOFF's, or receive stops
// for good.
struct LeftBehindCase {
    const char* name;
    std::string flowControl; // at the FIFO's head, the rest of it filled behind
};

void PrintTo(const LeftBehindCase& c, std::ostream* out) { *out << c.name; }

class FullFifoBehindFlowControl : public SerialDriver, public ::testing::WithParamInterface<LeftBehindCase> {};

TEST_P(FullFifoBehindFlowControl, StillArrivesInTheRing)
{
    const LeftBehindCase& c = GetParam();
    auto line = OpenLine();
    const std::string behind(Uart::FifoDepth - c.flowControl.size(), 'b');
    DisableInterrupts();
    Arrive(*line, c.flowControl + behind);
    ASSERT_EQ(MachineUart(1)->ReceiveLevel(), Uart::FifoDepth);
    EnableInterrupts();
    for (int i = 0; i < 10; ++i)
        Settle();
    EXPECT_EQ(RingContents(), behind);
    EXPECT_FALSE(XoffHeld);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullFifoBehindFlowControl,
                         ::testing::Values(LeftBehindCase{"BehindAnXoff", "\x13"}, LeftBehindCase{"BehindAnXon", "\x11"},
                                           LeftBehindCase{"BehindAnXoffXonPair", "\x13\x11"},
                                           LeftBehindCase{"BehindAnXonXoffPair", "\x11\x13"}),
                         NameOfCase);

TEST_F(SerialDriver, RingWrapsAfter1024BytesInOrder)
{
    auto line = OpenLine();
    std::string all;
    for (int i = 0; i < 1024; ++i)
        all.push_back(static_cast<char>('a' + i % 26));
    std::string read;
    for (std::size_t start = 0; start < all.size(); start += 100) {
        Arrive(*line, all.substr(start, 100));
        while (CharReady())
            read.push_back(static_cast<char>(ReadChar()));
    }
    EXPECT_EQ(read, all);
    EXPECT_EQ(RxHead, 0);
    EXPECT_EQ(RxTail, 0);
    Arrive(*line, "next");
    EXPECT_EQ(RingContents(), "next");
}

TEST_F(SerialDriver, FullRingKeepsTheOldest1023BytesAndDropsTheRest)
{
    auto line = OpenLine();
    std::string flood;
    for (int i = 0; i < 1100; ++i)
        flood.push_back(static_cast<char>('A' + i % 20));
    line->Queue(flood);
    for (int i = 0; i < 400 && !line->toDoor.empty(); ++i)
        Settle();
    Settle();
    EXPECT_TRUE(line->toDoor.empty());
    EXPECT_EQ(RingContents(), flood.substr(0, 1023));
    EXPECT_TRUE(CharReady());
}

TEST_F(SerialDriver, ReadCharOnAnEmptyRingGives255)
{
    OpenLine();
    const uint16_t head = RxHead;
    EXPECT_FALSE(CharReady());
    EXPECT_EQ(ReadChar(), 255);
    EXPECT_EQ(RxHead, head);
}

class WaitCharTimeout : public SerialDriver, public ::testing::WithParamInterface<int16_t> {};

TEST_P(WaitCharTimeout, EndsAtTheEighteenTimesSecondsTickChange)
{
    OpenLine();
    const int16_t seconds = GetParam();
    const uint32_t before = Ticks();
    EXPECT_EQ(WaitChar(seconds), -1);
    const uint32_t changes = seconds == 0 ? 1 : 18u * static_cast<uint32_t>(seconds);
    EXPECT_EQ(Ticks() - before, changes);
}

INSTANTIATE_TEST_SUITE_P(Seconds, WaitCharTimeout, ::testing::Values(0, 1, 3, 6),
                         [](const ::testing::TestParamInfo<int16_t>& info) {
                             return "After" + std::to_string(info.param) + "Seconds";
                         });

TEST_F(SerialDriver, WaitCharGivesAWaitingByteAtOnce)
{
    auto line = OpenLine();
    Arrive(*line, "\xFF");
    const uint32_t before = Ticks();
    EXPECT_EQ(WaitChar(3), 255);
    EXPECT_EQ(Ticks(), before);
}

TEST_F(SerialDriver, WaitCharGivesAByteThatArrivesDuringTheWait)
{
    auto line = OpenLine();
    line->onPoll = [](ScriptedLine& l) {
        if (l.polls == 20)
            l.Queue("R");
    };
    EXPECT_EQ(WaitChar(3), 'R');
}

TEST_F(SerialDriver, LostCarrierInWaitCharEndsTheProgramEvenWithAByteWaiting)
{
    auto line = OpenLine();
    Arrive(*line, "A");
    line->carrier = false;
    Settle();
    try {
        WaitChar(3);
        FAIL() << "WaitChar returned";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
}

TEST_F(SerialDriver, SendCharGivesUpAfter2160TickChangesWithoutCts)
{
    auto line = OpenLine();
    line->clearToSend = false;
    Settle();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint32_t before = Ticks();
        SendChar('A');
        EXPECT_EQ(Ticks() - before, 2160u);
    }
    EXPECT_TRUE(line->fromDoor.empty());
    line->clearToSend = true;
    Settle();
    SendChar('B');
    Settle();
    EXPECT_EQ(line->fromDoor, "B");
}

TEST_F(SerialDriver, SendCharWaitsForCtsAndSendsWhenItComes)
{
    auto line = OpenLine();
    line->clearToSend = false;
    line->onPoll = [](ScriptedLine& l) {
        if (l.polls == 100)
            l.clearToSend = true;
    };
    Settle();
    SendChar('A');
    Settle();
    EXPECT_EQ(line->fromDoor, "A");
}

TEST_F(SerialDriver, SendCharWaitsWhileXoffHoldsUntilAByteComes)
{
    auto line = OpenLine();
    Arrive(*line, "\x13");
    ASSERT_TRUE(XoffHeld);
    int pollsAtRelease = 0;
    line->onPoll = [&pollsAtRelease](ScriptedLine& l) {
        if (l.polls == 3000) {
            l.Queue("\x13" "x");
            pollsAtRelease = l.polls;
        }
    };
    const uint32_t before = Ticks();
    SendChar('A');
    const uint32_t after = Ticks();
    Settle();
    EXPECT_EQ(line->fromDoor, "A");
    EXPECT_GT(pollsAtRelease, 0);
    // Longer than the transmit budget: this wait has no time limit.
    EXPECT_GT(after - before, 2160u);
    EXPECT_FALSE(XoffHeld);
    EXPECT_EQ(RingContents(), "x");
}

TEST_F(SerialDriver, SendCharHeldByXoffSendsWhenTheCarrierDrops)
{
    auto line = OpenLine();
    Arrive(*line, "\x13");
    line->onPoll = [](ScriptedLine& l) {
        if (l.polls == 50)
            l.carrier = false;
    };
    SendChar('A');
    Settle();
    EXPECT_EQ(line->fromDoor, "A");
    EXPECT_TRUE(XoffHeld);
}

TEST_F(SerialDriver, SendCharTurnsTheModemLinesOnEveryCall)
{
    auto line = OpenLine();
    PortWrite(0x3FC, 0x00);
    EXPECT_FALSE(line->dtr);
    SendChar('A');
    EXPECT_EQ(PortRead(0x3FC), 0x0B);
    EXPECT_TRUE(line->dtr);
    EXPECT_TRUE(line->rts);
    Settle();
    EXPECT_EQ(line->fromDoor, "A");
}

TEST_F(SerialDriver, SendCharDisablesInterruptsOnlyAroundTheWrite)
{
    auto line = OpenLine();
    StartTrace();
    SendChar('Z');
    const std::vector<std::string> events = StopTrace();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
              (std::vector<std::string>{"cli", "out 3F8,5A", "sti"}));
    EXPECT_EQ(std::count(events.begin(), events.end(), "cli"), 1);
}

TEST_F(SerialDriver, WithNoPortOpenNothingTouchesAPort)
{
    auto line = AttachScriptedLine(1);
    line->Queue("A");
    StartTrace();
    SendChar('A');
    EXPECT_FALSE(CharReady());
    EXPECT_EQ(ReadChar(), 255);
    EXPECT_TRUE(CarrierDetect());
    const uint32_t before = Ticks();
    EXPECT_EQ(WaitChar(3), -1);
    EXPECT_EQ(Ticks(), before);
    EXPECT_TRUE(StopTrace().empty());
    EXPECT_TRUE(line->fromDoor.empty());
}

} // namespace
