// The serial driver's set-up and tear-down: port and IRQ choice, the
// interrupt hook, rate and frame, and the close that puts it all back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/door_info.h"
#include "platform/hardware.h"
#include "platform/virtual_pc/pc/uart_model.h"
#include "platform/posix/life/test_hooks.h"
#include "platform/pic_registers.h"
#include "serial/serial_port.h"
#include "tests/support/case_names.h"
#include "tests/support/serial_driver_fixture.h"

namespace {

struct OpenCase {
    int16_t port;
    int16_t irq;
    uint16_t base;
    uint16_t vector;
    uint16_t irqMask;
    uint16_t picBase;
    bool slave;
    uint8_t maskWritten;
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << "Com" << c.port << "Irq" << c.irq; }

class OpenPortTrace : public SerialDriver, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenPortTrace, ProgramsTheUartAndControllerInOrderAndEnablesReceiveAgainWithTheFifoOn)
{
    const OpenCase& c = GetParam();
    AttachScriptedLine(c.port);
    DoorInfo.IrqOverride = c.irq;
    StartTrace();
    OpenPort(c.port);
    const uint16_t mask = c.picBase + 1;
    const std::vector<MachineEvent> expected = {
        Read(c.base),          Read(c.base + 2),          Cli(),
        GetVector(c.vector),   SetVector(c.vector),       Read(c.base + 4),
        Write(c.base + 4, 0x0B), Write(c.base + 1, 0x01), Read(mask),
        Write(mask, c.maskWritten), Sti(),                Write(c.base + 2, 0xC1),
        Write(c.base + 1, 0x01),
    };
    EXPECT_EQ(StopTrace(), Describe(expected));
    EXPECT_TRUE(PortOpen);
    EXPECT_EQ(PortBase, c.base);
    EXPECT_EQ(PortVector, c.vector);
    EXPECT_EQ(PortIrqMask, c.irqMask);
    EXPECT_EQ(PicBase, c.picBase);
    EXPECT_EQ(OnSlavePic != 0, c.slave);
    EXPECT_EQ(GetInterruptVector(static_cast<uint8_t>(c.vector)), SerialInterruptEntry());
}

// The controllers start with the BIOS's masks: 0xB8 on the master, 0xFF on the slave.
INSTANTIATE_TEST_SUITE_P(Ports, OpenPortTrace,
                         ::testing::Values(OpenCase{2, 0, 0x2F8, 0x0B, 0x08, 0x20, false, 0xB0},
                                           OpenCase{1, 0, 0x3F8, 0x0C, 0x10, 0x20, false, 0xA8},
                                           OpenCase{4, 0, 0x2E8, 0x0B, 0x08, 0x20, false, 0xB0},
                                           OpenCase{1, 5, 0x3F8, 0x0D, 0x20, 0x20, false, 0x98},
                                           OpenCase{3, 10, 0x3E8, 0x72, 0x04, 0xA0, true, 0xFB},
                                           OpenCase{1, 8, 0x3F8, 0x70, 0x01, 0xA0, true, 0xFE},
                                           OpenCase{1, 7, 0x3F8, 0x0F, 0x80, 0x20, false, 0x38},
                                           OpenCase{2, 15, 0x2F8, 0x77, 0x80, 0xA0, true, 0x7F}),
                         NameOfCase);

TEST_F(SerialDriver, ClosePortUndoesOpenAndLeavesDtrOn)
{
    auto line = AttachScriptedLine(1);
    const FarPointer original = GetInterruptVector(0x0C);
    OpenPort(1);
    StartTrace();
    ClosePort();
    // The transmitter is idle: one look at the line status, then the FIFO goes off.
    const std::vector<MachineEvent> expected = {
        Read(0x3FD),        Write(0x3FA, 0x00), Cli(),           Read(0x21),         Write(0x21, 0xB8), Write(0x3F9, 0x00),
        Read(0x3FC),        Write(0x3FC, 0x03), SetVector(0x0C), Sti(),             Read(0x3FC),
        Write(0x3FC, 0x01),
    };
    EXPECT_EQ(StopTrace(), Describe(expected));
    EXPECT_FALSE(PortOpen);
    EXPECT_EQ(GetInterruptVector(0x0C), original);
    EXPECT_EQ(PortRead(0x21) & 0x10, 0x10);
    EXPECT_EQ(PortRead(0x3FC), 0x01);
    EXPECT_TRUE(line->dtr);
    EXPECT_FALSE(line->rts);
}

TEST_F(SerialDriver, ClosePortLetsTheLastBytesLeaveBeforeTheFifoGoesOff)
{
    // Turning the FIFO off empties it and the shift register: a close right
    // after the last SendChar would cut the caller's final colour reset.
    auto line = OpenLine();
    const std::string reset = "\x1b[0;37;40m";
    for (char byte : reset)
        SendChar(static_cast<uint8_t>(byte));
    ClosePort();
    EXPECT_EQ(line->fromDoor, reset);
    EXPECT_EQ(MachineUart(1)->TransmitLevel(), 0u);
}

struct CloseDrainCase {
    const char* name;
    int32_t rate;
    bool carrier;
    uint32_t tickChanges; // how long ClosePort waited
};

void PrintTo(const CloseDrainCase& c, std::ostream* out) { *out << c.name; }

class ClosePortDrain : public SerialDriver, public ::testing::WithParamInterface<CloseDrainCase> {};

TEST_P(ClosePortDrain, GivesUpOnTheLastByteWhenItCannotLeave)
{
    const CloseDrainCase& c = GetParam();
    auto line = OpenLine();
    SetLineParams(c.rate, 8, 0, 1);
    line->carrier = c.carrier;
    Settle();
    SendChar('A');
    const uint32_t before = Ticks();
    ClosePort();
    EXPECT_EQ(Ticks() - before, c.tickChanges);
    EXPECT_TRUE(line->fromDoor.empty());
    EXPECT_FALSE(PortOpen);
}

INSTANTIATE_TEST_SUITE_P(Ends, ClosePortDrain,
                         ::testing::Values(
                             // 2 bps: five seconds a character, longer than the wait's bound.
                             CloseDrainCase{"BoundedInTickChanges", 2, true, CloseDrainTicks},
                             CloseDrainCase{"EndedByALostCarrier", 2, false, 0}),
                         NameOfCase);

TEST_F(SerialDriver, RefusedCallsTouchNothing)
{
    AttachScriptedLine(1);
    StartTrace();
    OpenPort(0);
    OpenPort(5);
    ClosePort();
    SetLineParams(19200, 8, 0, 1);
    EXPECT_TRUE(StopTrace().empty());
    EXPECT_FALSE(PortOpen);
}

TEST_F(SerialDriver, SecondOpenKeepsTheFirstPort)
{
    AttachScriptedLine(1);
    AttachScriptedLine(2);
    OpenPort(1);
    StartTrace();
    OpenPort(2);
    EXPECT_TRUE(StopTrace().empty());
    EXPECT_EQ(PortBase, 0x3F8);
    EXPECT_EQ(PortVector, 0x0C);
}

TEST_F(SerialDriver, PortCanBeOpenedAgainAfterClose)
{
    auto line = AttachScriptedLine(2);
    OpenPort(2);
    ClosePort();
    OpenPort(2);
    EXPECT_TRUE(PortOpen);
    EXPECT_EQ(PortRead(0x2FC) & 0x0B, 0x0B);
    EXPECT_EQ(PortRead(0x21) & 0x08, 0);
}

struct BaudCase {
    int32_t rate;
    uint8_t low;
    uint8_t high;
};

void PrintTo(const BaudCase& c, std::ostream* out) { *out << "Rate" << c.rate; }

class SetBaudTrace : public SerialDriver, public ::testing::WithParamInterface<BaudCase> {};

TEST_P(SetBaudTrace, WritesTheDivisorInsideTheLatchSection)
{
    const BaudCase& c = GetParam();
    auto line = AttachScriptedLine(1);
    PortBase = 0x3F8;
    PortWrite(0x3FB, 0x03);
    StartTrace();
    SetBaud(c.rate);
    const std::vector<MachineEvent> expected = {
        Cli(), Read(0x3FB), Write(0x3FB, 0x83), Write(0x3F8, c.low), Write(0x3F9, c.high), Write(0x3FB, 0x03), Sti(),
    };
    EXPECT_EQ(StopTrace(), Describe(expected));
    EXPECT_EQ(MachineUart(1)->Divisor(), c.high << 8 | c.low);
    EXPECT_EQ(line->lineControl, 0x03);
}

INSTANTIATE_TEST_SUITE_P(Rates, SetBaudTrace,
                         ::testing::Values(BaudCase{300, 0x80, 0x01}, BaudCase{1200, 96, 0}, BaudCase{2400, 48, 0},
                                           BaudCase{9600, 12, 0}, BaudCase{19200, 6, 0}, BaudCase{115200, 1, 0},
                                           BaudCase{14400, 8, 0}, BaudCase{38400, 3, 0},
                                           // Above the clock the line runs at its fastest rate.
                                           BaudCase{230400, 1, 0},
                                           // Below 2 bps (a negative rate too) the quotient reaches
                                           // the latch cut to its low 16 bits.
                                           BaudCase{1, 0x00, 0xC2}, BaudCase{-2400, 0xD0, 0xFF}),
                         NameOfCase);

TEST_F(SerialDriver, SetBaudWithRateZeroLeavesTheDivisor)
{
    AttachScriptedLine(1);
    PortBase = 0x3F8;
    StartTrace();
    SetBaud(0);
    EXPECT_TRUE(StopTrace().empty());
}

struct FormatCase {
    int16_t dataBits;
    int16_t parity;
    int16_t stopBits;
    int lineControl; // -1: refused, nothing written
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << "Data" << c.dataBits << "Parity" << (c.parity < 0 ? "Minus" : "") << (c.parity < 0 ? -c.parity : c.parity)
         << "Stop" << c.stopBits;
}

class SetLineFormatTrace : public SerialDriver, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SetLineFormatTrace, WritesLineControlWithInterruptsOff)
{
    const FormatCase& c = GetParam();
    AttachScriptedLine(1);
    PortBase = 0x3F8;
    StartTrace();
    SetLineFormat(c.dataBits, c.parity, c.stopBits);
    if (c.lineControl < 0) {
        EXPECT_TRUE(StopTrace().empty());
        return;
    }
    const std::vector<MachineEvent> expected = {Cli(), Write(0x3FB, static_cast<uint8_t>(c.lineControl)), Sti()};
    EXPECT_EQ(StopTrace(), Describe(expected));
}

INSTANTIATE_TEST_SUITE_P(Frames, SetLineFormatTrace,
                         ::testing::Values(FormatCase{8, 0, 1, 0x03}, FormatCase{7, 1, 1, 0x1A},
                                           FormatCase{7, 2, 1, 0x0A}, FormatCase{8, 0, 2, 0x07},
                                           FormatCase{5, 0, 2, 0x04}, FormatCase{6, 1, 2, 0x1D},
                                           FormatCase{9, 0, 1, -1}, FormatCase{4, 0, 1, -1},
                                           FormatCase{8, 3, 1, -1}, FormatCase{8, -1, 1, -1},
                                           FormatCase{8, 0, 0, -1}, FormatCase{8, 0, 3, -1}),
                         NameOfCase);

TEST_F(SerialDriver, SetLineParamsWithRateZeroWritesOnlyTheFrame)
{
    auto line = AttachScriptedLine(1);
    OpenPort(1);
    const uint16_t divisor = MachineUart(1)->Divisor();
    StartTrace();
    SetLineParams(0, 8, 0, 1);
    EXPECT_EQ(StopTrace(), Describe({Cli(), Write(0x3FB, 0x03), Sti()}));
    EXPECT_EQ(MachineUart(1)->Divisor(), divisor);
}

TEST_F(SerialDriver, SetLineParamsAt19200GivesTheLineItsRateAndFrame)
{
    auto line = AttachScriptedLine(1);
    OpenPort(1);
    SetLineParams(19200, 8, 0, 1);
    EXPECT_EQ(MachineUart(1)->Divisor(), 6);
    EXPECT_EQ(line->bitsPerSecond, 19200u);
    EXPECT_EQ(line->lineControl, 0x03);
    EXPECT_TRUE(line->dtr);
    EXPECT_TRUE(line->rts);
}

TEST_F(SerialDriver, InterruptWaitsForTheEndOfTheDivisorLatchSection)
{
    auto line = OpenLine();
    line->Queue(std::string(14, 'x'));
    Settle(); // the bytes are on their way along the line
    HostAdvanceFakeClock(10'000'000);
    StartTrace();
    SetBaud(9600);
    const std::vector<std::string> events = StopTrace();
    const auto sti = std::find(events.begin(), events.end(), "sti");
    ASSERT_NE(sti, events.end());
    ASSERT_NE(sti + 1, events.end());
    EXPECT_EQ(*(sti + 1), "interrupt 0C");
    EXPECT_EQ(RingContents(), std::string(14, 'x'));
}

struct WiringCase {
    const char* name;
    int cardIrq;      // where the card is wired (0: the port's standard IRQ)
    int16_t argument; // the door's IRQ argument
    bool received;
};

class CardWiring : public SerialDriver, public ::testing::WithParamInterface<WiringCase> {};

TEST_P(CardWiring, TheDoorReceivesOnlyOnTheIrqTheCardIsWiredTo)
{
    const WiringCase& c = GetParam();
    auto line = AttachScriptedLine(1, c.cardIrq);
    DoorInfo.IrqOverride = c.argument;
    OpenPort(1);
    SetLineParams(19200, 8, 0, 1);
    Arrive(*line, "R");
    EXPECT_EQ(RingContents(), c.received ? "R" : "");
    // Every request was acknowledged: nothing is left in service.
    PortWrite(Pic::MasterCommand, Pic::Ocw3Select | Pic::Ocw3ReadRegister | Pic::Ocw3ReadInService);
    PortWrite(Pic::SlaveCommand, Pic::Ocw3Select | Pic::Ocw3ReadRegister | Pic::Ocw3ReadInService);
    EXPECT_EQ(PortRead(Pic::MasterCommand), 0);
    EXPECT_EQ(PortRead(Pic::SlaveCommand), 0);
}

INSTANTIATE_TEST_SUITE_P(Wirings, CardWiring,
                         ::testing::Values(WiringCase{"StandardIrq", 0, 0, true},
                                           WiringCase{"Irq5WithItsArgument", 5, 5, true},
                                           WiringCase{"Irq5WithoutTheArgument", 5, 0, false},
                                           WiringCase{"Irq11OnTheSlave", 11, 11, true},
                                           WiringCase{"Irq11ArgumentForIrq10", 10, 11, false},
                                           // The bus's IRQ 2 reaches the slave's IRQ 9, as on an AT.
                                           WiringCase{"Irq2AsIrq9", 2, 9, true},
                                           WiringCase{"Irq2IsNotTheCascadeInput", 2, 2, false}),
                         [](const ::testing::TestParamInfo<WiringCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
