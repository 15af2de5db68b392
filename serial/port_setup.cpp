// Taking a COM port: address, vector and mask, the interrupt hook, the
// modem-control lines, the FIFO, the line rate and the frame.
#include "base/door_info.h"
#include "platform/hardware.h"
#include "platform/pic_registers.h"
#include "platform/uart_registers.h"
#include "serial/serial_port.h"
#include "serial/uart_access.h"

constinit bool PortOpen = false;
constinit uint16_t PortBase = 0;
constinit uint16_t PortVector = 0;
constinit uint16_t PortIrqMask = 0;
constinit uint16_t PicBase = 0;
constinit uint16_t OnSlavePic = 0;
constinit FarPointer SavedVector = 0;
constinit volatile uint8_t RxRing[RxRingSize] = {};
constinit volatile uint16_t RxHead = 0;
constinit volatile uint16_t RxTail = 0;
constinit bool CtsFlow = true;
constinit bool XonXoff = true;
constinit volatile bool XoffHeld = false;

namespace {

constexpr int16_t FirstPort = 1;
constexpr int16_t LastPort = 4;
constexpr int16_t StandardIrq = 0;

constexpr int16_t ParityNone = 0;
constexpr int16_t ParityEven = 1;
constexpr int16_t ParityOdd = 2;
constexpr int16_t FewestDataBits = 5;
constexpr int16_t MostDataBits = 8;
constexpr int16_t FewestStopBits = 1;
constexpr int16_t MostStopBits = 2;

constexpr int16_t FifoOff = 0;
constexpr int16_t OpenTriggerLevel = 14;

constexpr uint16_t IrqBit(int16_t irq) { return static_cast<uint16_t>(1u << (irq % Pic::IrqsPerController)); }

constexpr uint16_t IrqVector(int16_t irq)
{
    if (irq <= Pic::LastMasterIrq)
        return static_cast<uint16_t>(Pic::MasterVectorBase + irq);
    return static_cast<uint16_t>(Pic::SlaveVectorBase + (irq - Pic::IrqsPerController));
}

struct PortTableEntry {
    uint16_t base;
    uint16_t vector;
    uint16_t irqMask;
};

constexpr PortTableEntry StandardPort(const Uart::ComPort& port)
{
    return {port.base, IrqVector(port.irq), IrqBit(port.irq)};
}

// All four standard ports are on the first controller.
constexpr PortTableEntry PortTable[LastPort] = {
    StandardPort(Uart::ComPorts[0]),
    StandardPort(Uart::ComPorts[1]),
    StandardPort(Uart::ComPorts[2]),
    StandardPort(Uart::ComPorts[3]),
};
static_assert(LastPort == Uart::ComPortCount);

void ChooseController(int16_t irq)
{
    if (irq > Pic::LastMasterIrq) {
        OnSlavePic = 1;
        PicBase = Pic::SlaveCommand;
        return;
    }
    OnSlavePic = 0;
    PicBase = Pic::MasterCommand;
}

uint16_t MaskPort() { return static_cast<uint16_t>(PicBase + Pic::MaskOffset); }

} // namespace

void OpenPort(int16_t port)
{
    if (PortOpen || port < FirstPort || port > LastPort)
        return;
    const int16_t irq = DoorInfo.IrqOverride;
    ChooseController(irq);
    const PortTableEntry& entry = PortTable[port - FirstPort];
    PortBase = entry.base;
    if (irq == StandardIrq) {
        PortVector = entry.vector;
        PortIrqMask = entry.irqMask;
    } else {
        PortVector = IrqVector(irq);
        PortIrqMask = IrqBit(irq);
    }

    // Clears a received byte and an interrupt left pending from before.
    (void)PortRead(Register(Uart::ReceiveBuffer));
    (void)PortRead(Register(Uart::InterruptIdent));

    DisableInterrupts();
    const uint8_t vector = static_cast<uint8_t>(PortVector);
    SavedVector = GetInterruptVector(vector);
    SetInterruptVector(vector, SerialInterruptEntry());
    RxHead = 0;
    RxTail = 0;
    const uint8_t modemControl = PortRead(Register(Uart::ModemControl));
    PortWrite(Register(Uart::ModemControl), modemControl | McrDoorLines);
    PortWrite(Register(Uart::InterruptEnable), Uart::IerReceivedData);
    const uint8_t mask = PortRead(MaskPort());
    PortWrite(MaskPort(), static_cast<uint8_t>(mask & ~PortIrqMask));
    EnableInterrupts();

    SetFifo(OpenTriggerLevel);
    // The same enable once more, now that the FIFO is on: some UARTs (DOSBox's
    // among them) arm the FIFO's character time-out only on an IER write made
    // while the FIFO is enabled, and without it nothing shorter than the
    // trigger level would ever be received.
    PortWrite(Register(Uart::InterruptEnable), Uart::IerReceivedData);
    PortOpen = true;
}

void ClosePort()
{
    if (!PortOpen)
        return;
    PortOpen = false;
    // The last bytes written are still in the FIFO and the shift register;
    // turning the FIFO off would drop them.
    WaitTransmitterEmpty();
    SetFifo(FifoOff);

    DisableInterrupts();
    const uint8_t mask = PortRead(MaskPort());
    PortWrite(MaskPort(), static_cast<uint8_t>(mask | PortIrqMask));
    PortWrite(Register(Uart::InterruptEnable), 0);
    const uint8_t modemControl = PortRead(Register(Uart::ModemControl));
    PortWrite(Register(Uart::ModemControl), static_cast<uint8_t>(modemControl & ~Uart::McrOut2));
    SetInterruptVector(static_cast<uint8_t>(PortVector), SavedVector);
    EnableInterrupts();

    // DTR stays on, so a modem does not hang up on the caller.
    const uint8_t lines = PortRead(Register(Uart::ModemControl));
    PortWrite(Register(Uart::ModemControl), static_cast<uint8_t>(lines & ~Uart::McrRts));
}

void SetFifo(int16_t triggerLevel)
{
    // The reset bits are never set: the FIFOs empty themselves when they
    // are switched on or off.
    uint8_t control = 0;
    for (const Uart::FifoTrigger& trigger : Uart::FifoTriggers)
        if (triggerLevel == trigger.level)
            control = Uart::FcrEnable | trigger.bits;
    PortWrite(Register(Uart::FifoControl), control);
}

void SetBaud(int32_t rate)
{
    if (rate == 0)
        return;
    // The remainder is dropped: a rate that does not divide the clock runs
    // at the next higher rate that does. Above 115200 the quotient is 0,
    // which would stop the rate generator; such a line runs at 115200.
    uint16_t divisor = static_cast<uint16_t>(Uart::DivisorClockRate / rate);
    if (divisor == 0)
        divisor = 1;

    // While the divisor latch is selected, offset 0 is no receive buffer:
    // the interrupt handler must not run.
    DisableInterrupts();
    const uint8_t lineControl = PortRead(Register(Uart::LineControl));
    PortWrite(Register(Uart::LineControl), lineControl | Uart::LcrDivisorLatch);
    PortWrite(Register(Uart::DivisorLow), static_cast<uint8_t>(divisor));
    PortWrite(Register(Uart::DivisorHigh), static_cast<uint8_t>(divisor >> 8));
    PortWrite(Register(Uart::LineControl), lineControl);
    EnableInterrupts();
}

void SetLineFormat(int16_t dataBits, int16_t parity, int16_t stopBits)
{
    if (parity < ParityNone || parity > ParityOdd)
        return;
    if (dataBits < FewestDataBits || dataBits > MostDataBits)
        return;
    if (stopBits < FewestStopBits || stopBits > MostStopBits)
        return;

    uint8_t lineControl = static_cast<uint8_t>(dataBits - Uart::LcrShortestWord);
    if (stopBits == MostStopBits)
        lineControl |= Uart::LcrTwoStopBits;
    if (parity == ParityOdd)
        lineControl |= Uart::LcrParityEnable;
    else if (parity == ParityEven)
        lineControl |= Uart::LcrParityEnable | Uart::LcrEvenParity;

    DisableInterrupts();
    PortWrite(Register(Uart::LineControl), lineControl);
    EnableInterrupts();
}

void SetLineParams(int32_t rate, int16_t dataBits, int16_t parity, int16_t stopBits)
{
    if (!PortOpen)
        return;
    SetBaud(rate);
    SetLineFormat(dataBits, parity, stopBits);
}
