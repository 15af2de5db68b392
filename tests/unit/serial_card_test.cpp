#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/hardware.h"
#include "platform/virtual_pc/links/open_link.h"
#include "platform/virtual_pc/os/clock.h"
#include "platform/virtual_pc/pc/machine.h"
#include "platform/virtual_pc/pc/uart_model.h"
#include "platform/idle.h"
#include "platform/uart_registers.h"
#include "serial/serial_port.h"
#include "tests/support/machine_fixture.h"

namespace {

class ComCard : public MachineTest {};

constexpr uint64_t Second = 1'000'000'000;

// Reads what comes in for one second; gives the count.
std::size_t ReadForOneSecond()
{
    std::size_t received = 0;
    const uint64_t start = MonotonicNanoseconds();
    while (MonotonicNanoseconds() - start < Second) {
        IdleHint();
        while (CharReady()) {
            ReadChar();
            ++received;
        }
    }
    return received;
}

TEST_F(ComCard, AFloodingCallerIsReceivedAtTheLineRateAndTheRestWaitsInTheLink)
{
    auto line = AttachScriptedLine(1);
    OpenPort(1);
    SetLineParams(38400, 8, 0, 1);
    XonXoff = false;
    line->Queue(std::string(20000, 'f'));
    Settle(); // the card's first look at the line
    const std::size_t before = line->toDoor.size();
    const std::size_t received = ReadForOneSecond();
    // 3840 characters a second at 38400 bps, 10 bits each; no byte is lost.
    EXPECT_GE(received, 3800u);
    EXPECT_LE(received, 3840u);
    // What was not received is still in the link, beyond a line buffer's worth.
    EXPECT_GE(line->toDoor.size(), before - received - 2 * Uart::FifoDepth - Uart::FifoDepth);
}

TEST_F(ComCard, ALineWithADescriptorIsAskedAgainWhileItsBytesFlow)
{
    // A socket line: no sleep of the fake clock looks at its descriptor,
    // so only the card's own asking keeps the line busy.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::string error;
    std::unique_ptr<Link> link = OpenLink("fd:" + std::to_string(pair[0]), error);
    ASSERT_NE(link, nullptr) << error;
    MachineAttachLink(1, std::move(link));
    OpenPort(1);
    SetLineParams(38400, 8, 0, 1);
    XonXoff = false;
    const std::string flood(8000, 'f');
    ASSERT_EQ(write(pair[1], flood.data(), flood.size()), static_cast<ssize_t>(flood.size()));
    // The card's look once a tick finds the flood; from then on it flows.
    for (int i = 0; i < 100 && !CharReady(); ++i)
        IdleHint();
    ASSERT_TRUE(CharReady());
    const std::size_t received = ReadForOneSecond();
    EXPECT_GE(received, 3800u);
    // Those that came before the count began are counted too.
    EXPECT_LE(received, 3840u + 2 * Uart::FifoDepth);
    ClosePort();
    MachineReset();
    close(pair[1]);
}

TEST_F(ComCard, AByteTakesOneCharacterTimeOnTheLine)
{
    auto line = AttachScriptedLine(1);
    PortWrite(Uart::Com1Base + Uart::FifoControl, Uart::FcrEnable | Uart::FcrTrigger14);
    const uint64_t character = MachineUart(1)->CharacterNanoseconds();
    line->Queue("ab");
    Settle(8 * character); // the card's next look at the line
    Settle(character - 1);
    EXPECT_EQ(MachineUart(1)->ReceiveLevel(), 0u);
    Settle(1);
    EXPECT_EQ(MachineUart(1)->ReceiveLevel(), 1u);
    Settle(character);
    EXPECT_EQ(MachineUart(1)->ReceiveLevel(), 2u);
}

TEST_F(ComCard, BytesTheLinkKeepsForItselfHoldTheLineAsLongAsData)
{
    auto line = AttachScriptedLine(1);
    PortWrite(Uart::Com1Base + Uart::FifoControl, Uart::FcrEnable | Uart::FcrTrigger14);
    const uint64_t character = MachineUart(1)->CharacterNanoseconds();
    // One look at the line reads 200 bytes of commands before a data byte.
    line->keptByLink = 200;
    line->Queue("x");
    Settle(8 * character); // the card's next look at the line
    const int polls = line->polls;
    Settle(200 * character - 1);
    EXPECT_EQ(line->polls, polls); // not asked while the commands hold the line
    Settle(character);
    EXPECT_GT(line->polls, polls); // asked as soon as they are through
    EXPECT_EQ(MachineUart(1)->ReceiveLevel(), 0u);
    Settle(1);
    EXPECT_EQ(MachineUart(1)->ReceiveLevel(), 1u); // the byte after them
}

TEST_F(ComCard, WhatTheCallerTypedBeforePowerOnOverrunsAndOpenPortDropsIt)
{
    auto line = std::make_shared<ScriptedLine>();
    line->Queue("RRRR");
    MachineAttachLink(1, std::make_unique<ScriptedLink>(line));
    EXPECT_TRUE(line->toDoor.empty());
    UartModel& uart = *MachineUart(1);
    EXPECT_EQ(uart.ReceiveLevel(), 1u);
    EXPECT_EQ(PortRead(Uart::Com1Base + Uart::LineStatus) & (Uart::LsrOverrun | Uart::LsrDataReady),
              Uart::LsrOverrun | Uart::LsrDataReady);
    OpenPort(1);
    SetLineParams(19200, 8, 0, 1);
    for (int i = 0; i < 10; ++i)
        Settle();
    EXPECT_EQ(uart.ReceiveLevel(), 0u);
    EXPECT_FALSE(CharReady());
    // What comes after the open is received.
    line->Queue("R");
    for (int i = 0; i < 3; ++i)
        Settle();
    EXPECT_EQ(RingContents(), "R");
}

} // namespace
