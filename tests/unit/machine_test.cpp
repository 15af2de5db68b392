#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/hardware.h"
#include "platform/posix/life/test_hooks.h"

#include "platform/virtual_pc/pc/uart_model.h"
#include "platform/pic_registers.h"
#include "platform/uart_registers.h"
#include "serial/serial_port.h"
#include "tests/support/machine_fixture.h"

namespace {

class VirtualPc : public MachineTest {};

TEST_F(VirtualPc, AddressWithoutACardReadsFloatingBus)
{
    AttachScriptedLine(1);
    EXPECT_EQ(PortRead(Uart::Com2Base + Uart::LineStatus), 0xFF);
    EXPECT_EQ(PortRead(Uart::Com4Base), 0xFF);
    PortWrite(Uart::Com2Base + Uart::Scratch, 0x12);
    EXPECT_EQ(PortRead(Uart::Com2Base + Uart::Scratch), 0xFF);
    EXPECT_NE(PortRead(Uart::Com1Base + Uart::LineStatus), 0xFF);
}

// Programs COM1 by hand for received-data interrupts on IRQ 4.
void EnableCom1Receive()
{
    PortWrite(Uart::Com1Base + Uart::InterruptEnable, Uart::IerReceivedData);
    PortWrite(Uart::Com1Base + Uart::ModemControl, Uart::McrOut2);
    PortWrite(Pic::MasterMask, PortRead(Pic::MasterMask) & ~0x10);
}

TEST_F(VirtualPc, IrqOnAForeignVectorGetsOnlyAnEndOfInterrupt)
{
    auto line = AttachScriptedLine(1);
    EnableCom1Receive();
    std::vector<MachineEvent> trace;
    MachineTrace(&trace);
    line->Queue("A");
    Settle(); // the line takes the byte
    Settle(); // the UART has it
    MachineTrace(nullptr);
    for (const MachineEvent& event : trace)
        EXPECT_NE(event.kind, MachineEventKind::SerialInterrupt);
    EXPECT_EQ(RxTail, 0);
    // The byte is still in the UART and nothing is left in service.
    EXPECT_EQ(MachineUart(1)->ReceiveLevel(), 1u);
    PortWrite(Pic::MasterCommand, Pic::Ocw3Select | Pic::Ocw3ReadRegister | Pic::Ocw3ReadInService);
    EXPECT_EQ(PortRead(Pic::MasterCommand), 0);
}

TEST_F(VirtualPc, InterruptWaitsForTheFlagAndComesAtEnable)
{
    auto line = AttachScriptedLine(1);
    SetInterruptVector(0x0C, SerialInterruptEntry());
    PortBase = Uart::Com1Base;
    EnableCom1Receive();
    DisableInterrupts();
    line->Queue("A");
    Settle();
    Settle();
    EXPECT_EQ(RxTail, 0);
    std::vector<MachineEvent> trace;
    MachineTrace(&trace);
    EnableInterrupts();
    MachineTrace(nullptr);
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[0].kind, MachineEventKind::EnableInterrupts);
    EXPECT_EQ(trace[1].kind, MachineEventKind::SerialInterrupt);
    EXPECT_EQ(RingContents(), "A");
}

TEST_F(VirtualPc, SleepOnTheFakeClockStopsAtTheByteArrivingAndAtTheUartTimeout)
{
    auto line = AttachScriptedLine(1);
    PortWrite(Uart::Com1Base + Uart::FifoControl, Uart::FcrEnable | Uart::FcrTrigger14);
    line->Queue("A");
    Settle(); // the byte sets out along the line
    const uint64_t character = MachineUart(1)->CharacterNanoseconds();
    const uint64_t setOut = MonotonicNanoseconds();
    SleepUntil(setOut + 1'000'000'000);
    EXPECT_EQ(MonotonicNanoseconds(), setOut + character);
    MachineDeliverInterrupts();
    EXPECT_EQ(MachineUart(1)->ReceiveLevel(), 1u);
    SleepUntil(setOut + 1'000'000'000);
    EXPECT_EQ(MonotonicNanoseconds(), setOut + 5 * character);
}

// A link whose descriptor the test controls.
class PipeLink : public Link {
public:
    PipeLink() { EXPECT_EQ(pipe(fds_), 0); }
    ~PipeLink() override
    {
        close(fds_[0]);
        close(fds_[1]);
    }
    std::size_t Receive(uint8_t*, std::size_t) override { return 0; }
    void Send(uint8_t) override {}
    bool CarrierDetect() override { return true; }
    bool ClearToSend() override { return true; }
    int WaitDescriptor() const override { return fds_[0]; }
    void MakeReadable() { EXPECT_EQ(write(fds_[1], "x", 1), 1); }

protected:
    int writeEnd() const { return fds_[1]; }

private:
    int fds_[2] = {-1, -1};
};

TEST_F(VirtualPc, SleepEndsWhenALinkHasNews)
{
    HostUseFakeClock(false);
    auto link = std::make_unique<PipeLink>();
    PipeLink* pipeLink = link.get();
    MachineAttachLink(1, std::move(link));
    pipeLink->MakeReadable();
    const uint64_t deadline = MonotonicNanoseconds() + 600'000'000'000ull;
    SleepUntil(deadline);
    EXPECT_LT(MonotonicNanoseconds(), deadline);
}

// A link that holds back bytes its line has not taken; the line (a pipe
// with room) takes more at once.
class HeldBackLink : public PipeLink {
public:
    explicit HeldBackLink(int& flushes) : flushes_(flushes) {}
    void Flush() override { ++flushes_; }
    int WriteWaitDescriptor() const override { return writeEnd(); }

private:
    int& flushes_;
};

TEST_F(VirtualPc, SleepFlushesTheLinksAndEndsWhenALineTakesBytesAgain)
{
    HostUseFakeClock(false);
    int flushes = 0;
    MachineAttachLink(1, std::make_unique<HeldBackLink>(flushes));
    const uint64_t deadline = MonotonicNanoseconds() + 600'000'000'000ull;
    SleepUntil(deadline);
    EXPECT_LT(MonotonicNanoseconds(), deadline);
    EXPECT_GE(flushes, 1);
}

TEST_F(VirtualPc, StartBuildsUartsOnlyWhereALinkIsSet)
{
    const std::array<std::string, 4> links = {"none", "", "none", ""};
    StartComPorts(links);
    for (int com = 1; com <= 4; ++com)
        EXPECT_EQ(MachineUart(com), nullptr);
}

TEST_F(VirtualPc, BadLinkSettingEndsWithItsMessage)
{
    const std::array<std::string, 4> links = {"", "carrier-pigeon", "", ""};
    testing::internal::CaptureStderr();
    int exitCode = -1;
    try {
        StartComPorts(links);
    } catch (const ProgramEnded& end) {
        exitCode = end.exitCode;
    }
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(message.rfind("vellamore: VELLAMORE_COM2: ", 0), 0u) << message;
    EXPECT_EQ(message.back(), '\n');
}

TEST_F(VirtualPc, ResetPutsTheBiosVectorsBack)
{
    const FarPointer original = GetInterruptVector(0x0C);
    SetInterruptVector(0x0C, SerialInterruptEntry());
    MachineReset();
    EXPECT_EQ(GetInterruptVector(0x0C), original);
    EXPECT_NE(original, SerialInterruptEntry());
    EXPECT_NE(GetInterruptVector(0x0B), original);
}

} // namespace
