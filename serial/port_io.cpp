// The receive interrupt handler and its ring, the reading operations, the
// carrier test and the flow-controlled transmit of one byte.
//
// With no port open, PortBase addresses no UART, so nothing here touches an
// I/O port then: a byte to send is dropped, nothing is ever waiting, and the
// carrier reads as present. A door that was handed a caller's rate but no
// usable port thus runs to its normal end instead of ending itself for a
// lost carrier, and WaitChar gives its time-out at once.
#include "base/control_codes.h"
#include "platform/clock.h"
#include "platform/hardware.h"
#include "platform/idle.h"
#include "platform/pic_registers.h"
#include "platform/uart_registers.h"
#include "runtime/program_end.h"
#include "serial/serial_port.h"
#include "serial/uart_access.h"

namespace {

constexpr uint8_t NoByte = 255;
constexpr int16_t TicksPerSecond = 18;

uint16_t NextRingIndex(uint16_t index) { return index + 1 == RxRingSize ? 0 : static_cast<uint16_t>(index + 1); }

// Stores one received byte. When 1023 bytes are already waiting the new
// byte is dropped: storing it would make RxTail equal RxHead, and the ring
// would read as empty with all 1024 bytes lost.
void StoreReceived(uint8_t byte)
{
    const uint16_t tail = RxTail;
    const uint16_t next = NextRingIndex(tail);
    if (next == RxHead)
        return;
    RxRing[tail] = byte;
    RxTail = next;
}

enum class ReceiveEnd { Drained, FlowControl };

// Takes the bytes the UART holds. XON and XOFF end the loop even when more
// bytes are waiting: those stay in the UART until its next interrupt.
ReceiveEnd ReceiveWaitingBytes()
{
    for (;;) {
        const uint8_t byte = PortRead(Register(Uart::ReceiveBuffer));
        if (XonXoff && byte == Xoff) {
            XoffHeld = true;
            return ReceiveEnd::FlowControl;
        }
        if (XonXoff && byte == Xon) {
            XoffHeld = false;
            return ReceiveEnd::FlowControl;
        }
        XoffHeld = false;
        StoreReceived(byte);
        if ((PortRead(Register(Uart::LineStatus)) & Uart::LsrDataReady) == 0)
            return ReceiveEnd::Drained;
    }
}

// The bytes left behind an XON or XOFF keep the UART's interrupt line up
// when they reach the FIFO's trigger level, and the edge-triggered
// controller then never sees a new request: receive would stop for good.
// Dropping the line and raising it again makes the controller latch a
// fresh request, served as soon as this entry has acknowledged its own.
void RaiseRequestForWaitingBytes()
{
    if ((PortRead(Register(Uart::LineStatus)) & Uart::LsrDataReady) == 0)
        return;
    PortWrite(Register(Uart::InterruptEnable), 0);
    PortWrite(Register(Uart::InterruptEnable), Uart::IerReceivedData);
}

// Counts changes of the BIOS tick word; needs no care at its wrap or at the
// BIOS's midnight reset.
class TickChanges {
public:
    TickChanges() : last_(ReadBiosTick()) {}

    bool Changed()
    {
        const uint16_t now = ReadBiosTick();
        if (now == last_)
            return false;
        last_ = now;
        return true;
    }

private:
    uint16_t last_;
};

bool ClearToSend() { return (PortRead(Register(Uart::ModemStatus)) & Uart::MsrCts) != 0; }

bool TransmitterEmpty() { return (PortRead(Register(Uart::LineStatus)) & Uart::LsrTransmitEmpty) != 0; }

bool TransmitterIdle() { return (PortRead(Register(Uart::LineStatus)) & Uart::LsrTransmitterIdle) != 0; }

bool CarrierOnLine() { return (PortRead(Register(Uart::ModemStatus)) & Uart::MsrDcd) != 0; }

} // namespace

void PortInterrupt()
{
    // Received data (4) and, with the FIFO on, the character time-out (12)
    // have the same low three bits; anything else is only acknowledged.
    const uint8_t ident = PortRead(Register(Uart::InterruptIdent));
    if ((ident & Uart::IirIdentMask) == Uart::IirReceivedData && ReceiveWaitingBytes() == ReceiveEnd::FlowControl)
        RaiseRequestForWaitingBytes();
    if (OnSlavePic != 0)
        PortWrite(Pic::SlaveCommand, Pic::NonSpecificEoi);
    PortWrite(Pic::MasterCommand, Pic::NonSpecificEoi);
}

bool CharReady()
{
    if (!PortOpen)
        return false;
    return RxHead != RxTail;
}

uint8_t ReadChar()
{
    if (!PortOpen)
        return NoByte;
    const uint16_t head = RxHead;
    if (head == RxTail)
        return NoByte;
    const uint8_t byte = RxRing[head];
    RxHead = NextRingIndex(head);
    return byte;
}

bool CarrierDetect()
{
    if (!PortOpen)
        return true;
    return CarrierOnLine();
}

void SendChar(uint8_t ch)
{
    if (!PortOpen)
        return;
    TickChanges ticks;
    uint16_t budget = SendTimeoutTicks;

    const uint8_t modemControl = PortRead(Register(Uart::ModemControl));
    PortWrite(Register(Uart::ModemControl), modemControl | McrDoorLines);

    if (CtsFlow) {
        while (!ClearToSend()) {
            if (ticks.Changed() && --budget == 0)
                return;
            IdleHint();
        }
    }
    // No time limit here: a byte from the caller or a lost carrier ends it.
    if (XonXoff) {
        while (XoffHeld && CarrierOnLine())
            IdleHint();
    }
    while (!TransmitterEmpty()) {
        if (ticks.Changed() && --budget == 0)
            return;
        IdleHint();
    }

    DisableInterrupts();
    PortWrite(Register(Uart::TransmitHolding), ch);
    EnableInterrupts();
}

void WaitTransmitterEmpty()
{
    TickChanges ticks;
    uint16_t budget = CloseDrainTicks;
    while (!TransmitterIdle()) {
        if (!CarrierOnLine())
            return;
        if (ticks.Changed() && --budget == 0)
            return;
        IdleHint();
    }
}

int16_t WaitChar(int16_t seconds)
{
    if (!PortOpen)
        return NoCharacter;
    TickChanges ticks;
    int16_t count = static_cast<int16_t>(TicksPerSecond * seconds);
    for (;;) {
        if (!CarrierDetect())
            EndProgram(ExitNormal);
        if (CharReady())
            return ReadChar();
        if (ticks.Changed()) {
            --count;
            if (count <= 0)
                return NoCharacter;
        }
        IdleHint();
    }
}
