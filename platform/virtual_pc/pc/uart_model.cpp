/*
 * Emulates the registers of a serial chip for a program that reaches them by port reads and
 * writes. Accesses and line inputs change the stored causes: errors, received bytes, modem deltas,
 * an empty transmitter. UpdateInterrupt then picks the one cause to report and tells the listener
 * when the interrupt output changes. Line and modem control writes also travel on to the Link. The
 * caller moves model time with AdvanceTo before an access, so that the registers show the present
 * state.
 */
#include "platform/virtual_pc/pc/uart_model.h"

#include <algorithm>

#include "platform/virtual_pc/pc/link.h"

namespace {

constexpr uint8_t ModemStateBits = Uart::MsrCts | Uart::MsrDsr | Uart::MsrRi | Uart::MsrDcd;

} // namespace

// The link is held by reference and must outlive the model. Both line inputs start low, so this
// first update finds no change and leaves no delta bits.
UartModel::UartModel(Link& line) : line_(line) { UpdateModemInputs(); }

// The listener hears only later changes; it is not called with the present level.
void UartModel::SetInterruptListener(std::function<void(bool)> listener) { listener_ = std::move(listener); }

bool UartModel::LoopBack() const { return (modemControl_ & Uart::McrLoopBack) != 0; }

bool UartModel::DivisorLatchSelected() const { return (lineControl_ & Uart::LcrDivisorLatch) != 0; }

uint16_t UartModel::Divisor() const { return static_cast<uint16_t>(divisorHigh_ << 8 | divisorLow_); }

void UartModel::SetLineInputs(bool carrierDetect, bool clearToSend)
{
    // Stored apart from the status register because loop-back hides them; once loop-back ends,
    // UpdateModemInputs takes them up again.
    lineCarrier_ = carrierDetect;
    lineClearToSend_ = clearToSend;
    UpdateModemInputs();
}

void UartModel::UpdateModemInputs()
{
    uint8_t states = 0;
    if (LoopBack()) {
        // Loop-back ties the outputs to the inputs: RTS to CTS, DTR to DSR,
        // OUT1 to RI and OUT2 to DCD.
        if ((modemControl_ & Uart::McrRts) != 0)
            states |= Uart::MsrCts;
        if ((modemControl_ & Uart::McrDtr) != 0)
            states |= Uart::MsrDsr;
        if ((modemControl_ & Uart::McrOut1) != 0)
            states |= Uart::MsrRi;
        if ((modemControl_ & Uart::McrOut2) != 0)
            states |= Uart::MsrDcd;
    } else {
        // A line has no separate data-set-ready: DSR follows the connection.
        if (lineClearToSend_)
            states |= Uart::MsrCts;
        if (lineCarrier_)
            states |= Uart::MsrDsr | Uart::MsrDcd;
    }
    const uint8_t changed = static_cast<uint8_t>((modemStatus_ ^ states) & ModemStateBits);
    // Deltas already set are kept until the program reads the register, even if the input returns
    // to its old state. Losing the carrier at status 0xB0 leaves CTS (0x10) and adds the DSR and
    // DCD deltas, giving 0x1A.
    uint8_t deltas = modemStatus_ & Uart::MsrDeltaBits;
    if ((changed & Uart::MsrCts) != 0)
        deltas |= Uart::MsrDeltaCts;
    if ((changed & Uart::MsrDsr) != 0)
        deltas |= Uart::MsrDeltaDsr;
    if ((changed & Uart::MsrDcd) != 0)
        deltas |= Uart::MsrDeltaDcd;
    // RI reports only its trailing edge (the end of a ring).
    if ((changed & Uart::MsrRi) != 0 && (states & Uart::MsrRi) == 0)
        deltas |= Uart::MsrTrailingRi;
    modemStatus_ = static_cast<uint8_t>(states | deltas);
    UpdateInterrupt();
}

void UartModel::AdvanceTo(uint64_t now)
{
    // Time never runs backwards: an earlier or equal time changes nothing.
    if (now <= now_)
        return;
    RunTransmitterUntil(now);
    now_ = now;
    CheckCharacterTimeout();
}

uint64_t UartModel::NextEventTime() const { return std::min(CharacterTimeoutTime(), NextTransmitStep()); }

uint8_t UartModel::LineStatus() const
{
    uint8_t status = lineErrors_;
    if (!receiveFifo_.Empty())
        status |= Uart::LsrDataReady;
    // An empty FIFO means room for the next byte; the transmitter is idle only when the last
    // character has left the shift register too.
    if (transmitFifo_.Empty()) {
        status |= Uart::LsrTransmitEmpty;
        if (!shifting_)
            status |= Uart::LsrTransmitterIdle;
    }
    return status;
}

uint8_t UartModel::Read(uint16_t offset)
{
    switch (offset) {
    case Uart::ReceiveBuffer:
        return DivisorLatchSelected() ? divisorLow_ : ReadReceiveBuffer();
    case Uart::InterruptEnable:
        return DivisorLatchSelected() ? divisorHigh_ : interruptEnable_;
    case Uart::InterruptIdent:
        return ReadInterruptIdent();
    case Uart::LineControl:
        return lineControl_;
    case Uart::ModemControl:
        return modemControl_;
    case Uart::LineStatus:
        return ReadLineStatus();
    case Uart::ModemStatus:
        return ReadModemStatus();
    case Uart::Scratch:
        return scratch_;
    default:
        return 0;
    }
}

void UartModel::Write(uint16_t offset, uint8_t value)
{
    switch (offset) {
    case Uart::TransmitHolding:
        // With the latch open this is half of the divisor. The line hears nothing until the latch
        // closes, so the two halves may come in either order.
        if (DivisorLatchSelected())
            divisorLow_ = value;
        else
            WriteTransmitHolding(value);
        return;
    case Uart::InterruptEnable:
        if (DivisorLatchSelected())
            divisorHigh_ = value;
        else
            WriteInterruptEnable(value);
        return;
    // Shares its offset with the interrupt identification, which answers the reads.
    case Uart::FifoControl:
        WriteFifoControl(value);
        return;
    case Uart::LineControl:
        WriteLineControl(value);
        return;
    case Uart::ModemControl:
        WriteModemControl(value);
        return;
    case Uart::Scratch:
        scratch_ = value;
        return;
    default:
        return;
    }
}

uint8_t UartModel::ReadInterruptIdent()
{
    // Copied first, because UpdateInterrupt replaces the stored value with the next cause. A
    // transmitter cause hidden behind a higher one is not named here and so stays pending.
    const uint8_t ident = interruptIdent_;
    // Reading the identification that names the transmitter clears that cause.
    if ((ident & Uart::IirCauseMask) == Uart::IirTransmitEmpty) {
        transmitEmptyPending_ = false;
        UpdateInterrupt();
    }
    return ident;
}

uint8_t UartModel::ReadLineStatus()
{
    const uint8_t status = LineStatus();
    // The errors are reported once; the other status bits are worked out anew from the FIFOs at
    // each read.
    lineErrors_ = 0;
    UpdateInterrupt();
    return status;
}

uint8_t UartModel::ReadModemStatus()
{
    const uint8_t status = modemStatus_;
    modemStatus_ &= static_cast<uint8_t>(~Uart::MsrDeltaBits);
    UpdateInterrupt();
    return status;
}

void UartModel::WriteInterruptEnable(uint8_t value)
{
    // Only bits that go from 0 to 1 count, so this must precede the store: 0x01 to 0x03 enables
    // the transmitter interrupt, while writing 0x03 again raises nothing.
    const uint8_t enabled = static_cast<uint8_t>(value & ~interruptEnable_);
    interruptEnable_ = value & Uart::IerWritable;
    // Enabling the transmitter interrupt while the holding register is
    // empty raises it at once.
    if ((enabled & Uart::IerTransmitEmpty) != 0 && transmitFifo_.Empty())
        transmitEmptyPending_ = true;
    UpdateInterrupt();
}

void UartModel::WriteLineControl(uint8_t value)
{
    lineControl_ = value;
    ReportLineSettings();
}

void UartModel::WriteModemControl(uint8_t value)
{
    modemControl_ = value & Uart::McrWritable;
    ReportModemControl();
    // Needed outside loop-back as well: it ends in UpdateInterrupt, and OUT2 may just have opened
    // or shut the interrupt gate.
    UpdateModemInputs();
}

void UartModel::ReportLineSettings()
{
    // The line hears of a new rate or frame once the divisor latch is closed again.
    if (DivisorLatchSelected())
        return;
    const uint8_t frame = lineControl_;
    // The flag lets the first report through even if the settings equal the zero start values.
    if (settingsReported_ && reportedDivisor_ == Divisor() && reportedFrame_ == frame)
        return;
    settingsReported_ = true;
    reportedDivisor_ = Divisor();
    reportedFrame_ = frame;
    // A divisor of 0 counts as 1 to avoid dividing by zero. A divisor of 12 gives 9600 bps, 384
    // gives 300.
    const uint32_t divisor = Divisor() == 0 ? 1 : Divisor();
    line_.SetLineSettings(static_cast<uint32_t>(Uart::DivisorClockRate) / divisor, frame);
}

void UartModel::ReportModemControl()
{
    // In loop-back the outputs are held inactive.
    const uint8_t lines = LoopBack() ? 0 : static_cast<uint8_t>(modemControl_ & (Uart::McrDtr | Uart::McrRts));
    // The start value 0xFF cannot result from the DTR and RTS bits, so the first write is reported
    // even with both low.
    if (lines == reportedLines_)
        return;
    reportedLines_ = lines;
    line_.SetModemControl((lines & Uart::McrDtr) != 0, (lines & Uart::McrRts) != 0);
}

void UartModel::UpdateInterrupt()
{
    // The first match wins and hides those below it, which show once it is cleared. Received data
    // has no flag of its own: reading the FIFO below its trigger level withdraws it.
    uint8_t cause = Uart::IirNoInterrupt;
    const bool receiveEnabled = (interruptEnable_ & Uart::IerReceivedData) != 0;
    if ((interruptEnable_ & Uart::IerLineStatus) != 0 && (lineErrors_ & Uart::LsrErrorBits) != 0)
        cause = Uart::IirLineStatus;
    else if (receiveEnabled && timeoutPending_)
        cause = Uart::IirCharacterTimeout;
    else if (receiveEnabled && receiveFifo_.Size() >= TriggerLevel())
        cause = Uart::IirReceivedData;
    else if ((interruptEnable_ & Uart::IerTransmitEmpty) != 0 && transmitEmptyPending_)
        cause = Uart::IirTransmitEmpty;
    else if ((interruptEnable_ & Uart::IerModemStatus) != 0 && (modemStatus_ & Uart::MsrDeltaBits) != 0)
        cause = Uart::IirModemStatus;

    // The cause is readable even while the gate below keeps the output low, so a polling program
    // still sees it.
    interruptIdent_ = static_cast<uint8_t>(cause | (FifoEnabled() ? Uart::IirFifosEnabled : 0));
    // On the PC the INTR pin reaches the bus only through the OUT2 gate;
    // loop-back holds OUT2 inactive, so no interrupt leaves the card then.
    const bool output = cause != Uart::IirNoInterrupt && (modemControl_ & Uart::McrOut2) != 0 && !LoopBack();
    // Passing straight from one cause to another keeps the output high and calls nobody. An
    // edge-triggered controller then sees no new request, so a handler has to go on until no cause
    // is left.
    if (output == interruptOutput_)
        return;
    // Stored before the call, so that a listener asking for InterruptOutput gets the new level.
    interruptOutput_ = output;
    if (listener_)
        listener_(output);
}
