#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/virtual_pc/pc/byte_fifo.h"
#include "platform/virtual_pc/pc/uart_model.h"
#include "platform/uart_registers.h"
#include "tests/support/case_names.h"
#include "tests/support/scripted_link.h"

namespace {

using namespace Uart;

class Uart16550 : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedLine> line = std::make_shared<ScriptedLine>();
    ScriptedLink link{line};
    UartModel uart{link};
    int edges = 0;
    uint64_t now = 1'000'000;

    void SetUp() override
    {
        uart.SetInterruptListener([this](bool) { ++edges; });
        uart.AdvanceTo(now);
    }
    void SetRate(uint16_t divisor, uint8_t frame)
    {
        uart.Write(LineControl, LcrDivisorLatch);
        uart.Write(DivisorLow, static_cast<uint8_t>(divisor));
        uart.Write(DivisorHigh, static_cast<uint8_t>(divisor >> 8));
        uart.Write(LineControl, frame);
    }
    // FIFO on with the trigger, received-data interrupt on, OUT2 on, 19200 8N1.
    void ReceiveSetup(uint8_t trigger)
    {
        SetRate(6, 0x03);
        uart.Write(FifoControl, FcrEnable | trigger);
        uart.Write(InterruptEnable, IerReceivedData);
        uart.Write(ModemControl, McrDtr | McrRts | McrOut2);
    }
    void Receive(const std::string& bytes)
    {
        for (char byte : bytes)
            uart.ReceiveByte(static_cast<uint8_t>(byte));
    }
    void Advance(uint64_t nanoseconds)
    {
        now += nanoseconds;
        uart.AdvanceTo(now);
    }
};

TEST_F(Uart16550, DivisorLatchSharesOffsetsZeroAndOneWithDlab)
{
    uart.Write(InterruptEnable, IerReceivedData);
    SetRate(0x0180, 0x03);
    EXPECT_EQ(uart.Divisor(), 0x0180);
    EXPECT_EQ(uart.Read(InterruptEnable), IerReceivedData);
    uart.Write(LineControl, LcrDivisorLatch | 0x03);
    EXPECT_EQ(uart.Read(DivisorLow), 0x80);
    EXPECT_EQ(uart.Read(DivisorHigh), 0x01);
    // Writing offset 0 with DLAB set is no transmit.
    uart.Write(DivisorLow, 0x0C);
    EXPECT_TRUE(line->fromDoor.empty());
    EXPECT_EQ(uart.Divisor(), 0x010C);
}

TEST_F(Uart16550, LineHearsTheRateAndFrameOnceTheLatchCloses)
{
    SetRate(6, 0x1A);
    EXPECT_EQ(line->bitsPerSecond, 19200u);
    EXPECT_EQ(line->lineControl, 0x1A);
    const int reports = line->lineSettingsReports;
    uart.Write(LineControl, 0x1A);
    EXPECT_EQ(line->lineSettingsReports, reports);
}

struct TriggerCase {
    uint8_t control;
    std::size_t level;
};

void PrintTo(const TriggerCase& c, std::ostream* out) { *out << "Trigger" << c.level; }

class Uart16550Trigger : public Uart16550, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(Uart16550Trigger, RaisesRdaWhenTriggerLevelReached)
{
    const TriggerCase& c = GetParam();
    ReceiveSetup(c.control);
    Receive(std::string(c.level - 1, 'a'));
    EXPECT_EQ(uart.InterruptIdent(), IirFifosEnabled | IirNoInterrupt);
    EXPECT_FALSE(uart.InterruptOutput());
    Receive("b");
    EXPECT_EQ(uart.InterruptIdent(), IirFifosEnabled | IirReceivedData);
    EXPECT_TRUE(uart.InterruptOutput());
    EXPECT_EQ(uart.Read(LineStatus) & LsrDataReady, LsrDataReady);
    uart.Read(ReceiveBuffer);
    EXPECT_FALSE(uart.InterruptOutput());
}

INSTANTIATE_TEST_SUITE_P(Levels, Uart16550Trigger,
                         ::testing::Values(TriggerCase{FcrTrigger1, 1}, TriggerCase{FcrTrigger4, 4},
                                           TriggerCase{FcrTrigger8, 8}, TriggerCase{FcrTrigger14, 14}),
                         NameOfCase);

TEST_F(Uart16550, IndicatesCharacterTimeoutAfterFourCharacterTimes)
{
    ReceiveSetup(FcrTrigger14);
    Receive("ab");
    // 10 bits at 19200 bps.
    const uint64_t character = 10ull * 1'000'000'000 / 19200;
    EXPECT_EQ(uart.CharacterNanoseconds(), character);
    EXPECT_EQ(uart.NextEventTime(), now + 4 * character);
    Advance(4 * character - 1);
    EXPECT_EQ(uart.InterruptIdent() & IirCauseMask, IirNoInterrupt);
    Advance(1);
    EXPECT_EQ(uart.InterruptIdent(), IirFifosEnabled | IirCharacterTimeout);
    EXPECT_TRUE(uart.InterruptOutput());
    // A read clears the indication and starts the time again.
    EXPECT_EQ(uart.Read(ReceiveBuffer), 'a');
    EXPECT_EQ(uart.InterruptIdent() & IirCauseMask, IirNoInterrupt);
    Advance(4 * character);
    EXPECT_EQ(uart.InterruptIdent() & IirCauseMask, IirCharacterTimeout);
    EXPECT_EQ(uart.Read(ReceiveBuffer), 'b');
    Advance(10 * character);
    EXPECT_EQ(uart.InterruptIdent() & IirCauseMask, IirNoInterrupt);
}

TEST_F(Uart16550, TimeoutFollowsTheFrame)
{
    SetRate(96, LcrParityEnable | LcrTwoStopBits | 0x02); // 1200 bps, 7 data, parity, 2 stop
    EXPECT_EQ(uart.CharacterNanoseconds(), 11ull * 1'000'000'000 / 1200);
}

TEST_F(Uart16550, Out2GatesTheInterruptOutput)
{
    ReceiveSetup(FcrTrigger1);
    uart.Write(ModemControl, McrDtr | McrRts);
    Receive("a");
    EXPECT_EQ(uart.InterruptIdent() & IirCauseMask, IirReceivedData);
    EXPECT_FALSE(uart.InterruptOutput());
    uart.Write(ModemControl, McrDtr | McrRts | McrOut2);
    EXPECT_TRUE(uart.InterruptOutput());
}

TEST_F(Uart16550, ReportsCausesInPriorityOrder)
{
    uart.Write(InterruptEnable, IerWritable);
    uart.Write(ModemControl, McrOut2);
    line->carrier = true;
    uart.SetLineInputs(true, true); // modem status delta
    Receive("ab");                  // FIFO off: the second byte overruns
    EXPECT_EQ(uart.Read(InterruptIdent), IirLineStatus);
    EXPECT_EQ(uart.Read(LineStatus) & (LsrOverrun | LsrDataReady), LsrOverrun | LsrDataReady);
    EXPECT_EQ(uart.Read(InterruptIdent), IirReceivedData);
    EXPECT_EQ(uart.Read(ReceiveBuffer), 'a');
    EXPECT_EQ(uart.Read(InterruptIdent), IirTransmitEmpty);
    // That read cleared the transmitter cause.
    EXPECT_EQ(uart.Read(InterruptIdent), IirModemStatus);
    uart.Read(ModemStatus);
    EXPECT_EQ(uart.Read(InterruptIdent), IirNoInterrupt);
    EXPECT_FALSE(uart.InterruptOutput());
}

TEST_F(Uart16550, ModemStatusLatchesDeltasUntilRead)
{
    uart.SetLineInputs(true, false);
    EXPECT_EQ(uart.Read(ModemStatus), MsrDcd | MsrDsr | MsrDeltaDcd | MsrDeltaDsr);
    EXPECT_EQ(uart.Read(ModemStatus), MsrDcd | MsrDsr);
    uart.SetLineInputs(true, true);
    EXPECT_EQ(uart.Read(ModemStatus), MsrDcd | MsrDsr | MsrCts | MsrDeltaCts);
    uart.SetLineInputs(false, true);
    uart.SetLineInputs(true, true);
    // The carrier came back, but the drop is still reported.
    EXPECT_EQ(uart.Read(ModemStatus), MsrDcd | MsrDsr | MsrCts | MsrDeltaDcd | MsrDeltaDsr);
}

struct TransmitTimingCase {
    const char* name;
    uint16_t divisor;
    uint8_t frame;
    uint64_t bitsPerCharacter;
};

void PrintTo(const TransmitTimingCase& c, std::ostream* out) { *out << c.name; }

class Uart16550TransmitTiming : public Uart16550, public ::testing::WithParamInterface<TransmitTimingCase> {
protected:
    uint8_t TransmitBits() { return uart.Read(LineStatus) & (LsrTransmitEmpty | LsrTransmitterIdle); }
};

TEST_P(Uart16550TransmitTiming, AByteWaitsOneCharacterTimeInTheFifoAndOneInTheShiftRegister)
{
    const TransmitTimingCase& c = GetParam();
    SetRate(c.divisor, c.frame);
    uart.Write(FifoControl, FcrEnable);
    const uint64_t character = c.bitsPerCharacter * c.divisor * 1'000'000'000 / 115200;
    ASSERT_EQ(uart.CharacterNanoseconds(), character);
    EXPECT_EQ(TransmitBits(), LsrTransmitEmpty | LsrTransmitterIdle);

    uart.Write(TransmitHolding, 'H');
    EXPECT_EQ(TransmitBits(), 0);
    Advance(character - 1);
    EXPECT_EQ(TransmitBits(), 0);
    Advance(1); // into the shift register: the FIFO is empty again
    EXPECT_EQ(TransmitBits(), LsrTransmitEmpty);
    EXPECT_TRUE(line->fromDoor.empty());
    uart.Write(TransmitHolding, 'i');
    EXPECT_EQ(TransmitBits(), 0);
    Advance(character - 1);
    EXPECT_TRUE(line->fromDoor.empty());
    Advance(1); // H is out, i moves on
    EXPECT_EQ(line->fromDoor, "H");
    EXPECT_EQ(TransmitBits(), LsrTransmitEmpty);
    Advance(character);
    EXPECT_EQ(line->fromDoor, "Hi");
    EXPECT_EQ(TransmitBits(), LsrTransmitEmpty | LsrTransmitterIdle);
    EXPECT_EQ(uart.NextEventTime(), UINT64_MAX);
}

TEST_P(Uart16550TransmitTiming, AFullFifoLeavesOneByteACharacterTime)
{
    const TransmitTimingCase& c = GetParam();
    SetRate(c.divisor, c.frame);
    uart.Write(FifoControl, FcrEnable);
    const uint64_t character = uart.CharacterNanoseconds();
    const std::string bytes = "0123456789abcdef";
    for (char byte : bytes)
        uart.Write(TransmitHolding, static_cast<uint8_t>(byte));
    uart.Write(TransmitHolding, 'X'); // no room: lost
    EXPECT_EQ(uart.TransmitLevel(), 16u);
    for (std::size_t sent = 0; sent < bytes.size(); ++sent) {
        // Each step lands exactly on the next event the model announces.
        EXPECT_EQ(uart.NextEventTime(), now + character);
        Advance(character);
        EXPECT_EQ(line->fromDoor, bytes.substr(0, sent));
    }
    Advance(character);
    EXPECT_EQ(line->fromDoor, bytes);
}

INSTANTIATE_TEST_SUITE_P(Rates, Uart16550TransmitTiming,
                         ::testing::Values(TransmitTimingCase{"At115200Bps8N1", 1, 0x03, 10},
                                           TransmitTimingCase{"At38400Bps8N1", 3, 0x03, 10},
                                           TransmitTimingCase{"At2400Bps7E2", 48, 0x1E, 11},
                                           TransmitTimingCase{"At300Bps5N1", 384, 0x00, 7}),
                         NameOfCase);

// The rate raised while a byte is in the shift register: the next byte has
// waited its (new, shorter) character time long before that register is
// free, and still moves on only once it is, then takes a character time of
// the new rate.
TEST_F(Uart16550, TheNextByteWaitsWhileTheShiftRegisterIsBusy)
{
    SetRate(384, 0x03); // 300 bps
    uart.Write(FifoControl, FcrEnable);
    const uint64_t slow = uart.CharacterNanoseconds();
    uart.Write(TransmitHolding, 'a');
    Advance(slow); // a in the shift register until `slow` from now
    uart.Write(TransmitHolding, 'b');
    SetRate(1, 0x03); // 115200 bps
    const uint64_t fast = uart.CharacterNanoseconds();
    Advance(slow - 1);
    EXPECT_TRUE(line->fromDoor.empty());
    EXPECT_EQ(uart.Read(LineStatus) & (LsrTransmitEmpty | LsrTransmitterIdle), 0) << "b still waits in the FIFO";
    Advance(1);
    EXPECT_EQ(line->fromDoor, "a");
    EXPECT_EQ(uart.Read(LineStatus) & (LsrTransmitEmpty | LsrTransmitterIdle), LsrTransmitEmpty);
    Advance(fast - 1);
    EXPECT_EQ(line->fromDoor, "a");
    Advance(1);
    EXPECT_EQ(line->fromDoor, "ab");
    EXPECT_EQ(uart.Read(LineStatus) & (LsrTransmitEmpty | LsrTransmitterIdle), LsrTransmitEmpty | LsrTransmitterIdle);
}

TEST_F(Uart16550, TurningTheFifoOffDropsTheBytesNotYetSentAndTheOneBeingSent)
{
    SetRate(6, 0x03);
    uart.Write(FifoControl, FcrEnable | FcrTrigger14);
    uart.Write(TransmitHolding, 'a');
    uart.Write(TransmitHolding, 'b');
    uart.Write(TransmitHolding, 'c');
    Advance(uart.CharacterNanoseconds()); // a in the shift register, b and c in the FIFO
    ASSERT_EQ(uart.TransmitLevel(), 3u);
    uart.Write(FifoControl, 0);
    EXPECT_EQ(uart.TransmitLevel(), 0u);
    EXPECT_EQ(uart.Read(LineStatus) & (LsrTransmitEmpty | LsrTransmitterIdle), LsrTransmitEmpty | LsrTransmitterIdle);
    Advance(10 * uart.CharacterNanoseconds());
    EXPECT_TRUE(line->fromDoor.empty());
}

TEST_F(Uart16550, ClearingTheTransmitFifoKeepsTheByteBeingSent)
{
    SetRate(6, 0x03);
    uart.Write(FifoControl, FcrEnable);
    uart.Write(TransmitHolding, 'a');
    uart.Write(TransmitHolding, 'b');
    Advance(uart.CharacterNanoseconds());
    uart.Write(FifoControl, FcrEnable | FcrClearTransmit);
    EXPECT_EQ(uart.Read(LineStatus) & (LsrTransmitEmpty | LsrTransmitterIdle), LsrTransmitEmpty);
    Advance(10 * uart.CharacterNanoseconds());
    EXPECT_EQ(line->fromDoor, "a");
}

TEST_F(Uart16550, WithoutFifoTheHoldingRegisterTakesOneByte)
{
    SetRate(6, 0x03);
    uart.Write(TransmitHolding, 'a');
    uart.Write(TransmitHolding, 'b'); // the holding register is full: lost
    Advance(10 * uart.CharacterNanoseconds());
    EXPECT_EQ(line->fromDoor, "a");
}

TEST_F(Uart16550, ModemControlDrivesTheLinesDtrAndRts)
{
    uart.Write(ModemControl, McrDtr | McrOut2);
    EXPECT_TRUE(line->dtr);
    EXPECT_FALSE(line->rts);
    uart.Write(ModemControl, McrDtr | McrRts | McrOut2);
    EXPECT_TRUE(line->rts);
    EXPECT_EQ(uart.Read(ModemControl), McrDtr | McrRts | McrOut2);
    uart.Write(ModemControl, 0xFF);
    EXPECT_EQ(uart.Read(ModemControl), McrWritable);
}

TEST_F(Uart16550, LoopBackTurnsTransmitIntoReceiveAndOutputsIntoInputs)
{
    uart.SetLineInputs(true, true);
    uart.Read(ModemStatus);
    uart.Write(InterruptEnable, IerReceivedData);
    uart.Write(ModemControl, McrLoopBack | McrRts | McrOut1);
    EXPECT_FALSE(line->dtr);
    EXPECT_FALSE(line->rts);
    EXPECT_EQ(uart.Read(ModemStatus) & ~MsrDeltaBits, MsrCts | MsrRi);
    uart.Write(TransmitHolding, 'L');
    Advance(2 * uart.CharacterNanoseconds());
    EXPECT_TRUE(line->fromDoor.empty());
    EXPECT_EQ(uart.Read(InterruptIdent), IirReceivedData);
    // OUT2 is held inactive in loop-back: nothing reaches the controller.
    EXPECT_FALSE(uart.InterruptOutput());
    EXPECT_EQ(uart.Read(ReceiveBuffer), 'L');
    // The line is disconnected: what it brings is lost.
    uart.ReceiveByte('x');
    EXPECT_EQ(uart.ReceiveLevel(), 0u);
    uart.Write(ModemControl, McrOut2);
    EXPECT_EQ(uart.Read(ModemStatus) & ~MsrDeltaBits, MsrCts | MsrDsr | MsrDcd);
}

TEST_F(Uart16550, WithoutFifoOneByteWaitsAndTheNextOverruns)
{
    Receive("xy");
    EXPECT_EQ(uart.Read(LineStatus) & (LsrOverrun | LsrDataReady), LsrOverrun | LsrDataReady);
    EXPECT_EQ(uart.Read(LineStatus) & LsrOverrun, 0);
    EXPECT_EQ(uart.Read(ReceiveBuffer), 'x');
    EXPECT_EQ(uart.Read(LineStatus) & LsrDataReady, 0);
    // An empty buffer reads its last byte again.
    EXPECT_EQ(uart.Read(ReceiveBuffer), 'x');
}

TEST_F(Uart16550, SwitchingTheFifoEmptiesIt)
{
    ReceiveSetup(FcrTrigger14);
    Receive("abc");
    EXPECT_EQ(uart.ReceiveLevel(), 3u);
    EXPECT_EQ(uart.InterruptIdent() & IirFifosEnabled, IirFifosEnabled);
    uart.Write(FifoControl, 0);
    EXPECT_EQ(uart.ReceiveLevel(), 0u);
    EXPECT_EQ(uart.InterruptIdent(), IirNoInterrupt);
    uart.Write(FifoControl, FcrEnable | FcrTrigger1);
    Receive("d");
    uart.Write(FifoControl, FcrEnable | FcrClearReceive);
    EXPECT_EQ(uart.ReceiveLevel(), 0u);
}

TEST_F(Uart16550, EnablingTheTransmitterInterruptRaisesItWhileEmpty)
{
    uart.Write(ModemControl, McrOut2);
    uart.Write(InterruptEnable, IerTransmitEmpty);
    EXPECT_EQ(uart.InterruptIdent(), IirTransmitEmpty);
    EXPECT_TRUE(uart.InterruptOutput());
    uart.Read(InterruptIdent);
    EXPECT_FALSE(uart.InterruptOutput());
    // It comes again when the byte written leaves the holding register.
    uart.Write(TransmitHolding, 'x');
    EXPECT_FALSE(uart.InterruptOutput());
    Advance(uart.CharacterNanoseconds());
    EXPECT_TRUE(uart.InterruptOutput());
    EXPECT_EQ(uart.InterruptIdent(), IirTransmitEmpty);
}

TEST_F(Uart16550, ScratchRegisterKeepsItsByte)
{
    uart.Write(Scratch, 0x5A);
    EXPECT_EQ(uart.Read(Scratch), 0x5A);
}

TEST(ByteFifo, RefusesAPushWhenFullAndKeepsOrderAcrossTheWrap)
{
    ByteFifo<3> fifo;
    EXPECT_FALSE(fifo.Pop());
    for (uint8_t round = 0; round < 4; ++round) {
        EXPECT_TRUE(fifo.Push(round));
        EXPECT_TRUE(fifo.Push(round + 10));
        EXPECT_TRUE(fifo.Push(round + 20));
        EXPECT_FALSE(fifo.Push(99));
        EXPECT_TRUE(fifo.Full());
        EXPECT_EQ(fifo.Pop(), round);
        EXPECT_EQ(fifo.Pop(), round + 10);
        EXPECT_EQ(fifo.Pop(), round + 20);
        EXPECT_TRUE(fifo.Empty());
        // Leave one behind so the next round starts elsewhere in the storage.
        EXPECT_TRUE(fifo.Push(7));
        EXPECT_EQ(fifo.Pop(), 7);
    }
}

} // namespace
