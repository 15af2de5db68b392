// The transmitter of the 16550A model. A byte written to the holding
// register (the FIFO's first cell when the FIFO is on) waits there one
// character time, or longer while the shift register is busy, then takes
// one character time in the shift register before it is on the line.
// THRE (LSR bit 5) follows the FIFO, TEMT (bit 6) the FIFO and the shift
// register together.
#include <algorithm>
#include <limits>

#include "platform/virtual_pc/pc/link.h"
#include "platform/virtual_pc/pc/uart_model.h"

std::size_t UartModel::TransmitCapacity() const { return FifoEnabled() ? Uart::FifoDepth : 1; }

uint64_t UartModel::NextTransmitStep() const
{
    if (shifting_)
        return shiftDone_;
    if (transmitFifo_.Empty())
        return std::numeric_limits<uint64_t>::max();
    return transmitHeadSince_ + CharacterNanoseconds();
}

void UartModel::RunTransmitterUntil(uint64_t until)
{
    for (;;) {
        const uint64_t step = NextTransmitStep();
        if (step > until)
            return;
        now_ = std::max(now_, step);
        if (shifting_) {
            shifting_ = false;
            // The next byte moves on no sooner than the register is free.
            transmitHeadSince_ = std::max(transmitHeadSince_, step - CharacterNanoseconds());
            if (LoopBack())
                Receive(shiftByte_);
            else
                line_.Send(shiftByte_);
            continue;
        }
        // The shift register is free and the first byte has waited its
        // character time: it moves on, and the next byte starts its wait.
        shiftByte_ = *transmitFifo_.Pop();
        shifting_ = true;
        shiftDone_ = step + CharacterNanoseconds();
        transmitHeadSince_ = step;
        if (transmitFifo_.Empty()) {
            transmitEmptyPending_ = true;
            UpdateInterrupt();
        }
    }
}

void UartModel::WriteTransmitHolding(uint8_t value)
{
    if (transmitFifo_.Size() == TransmitCapacity())
        return;
    if (transmitFifo_.Empty())
        transmitHeadSince_ = now_;
    transmitFifo_.Push(value);
    // Writing the holding register clears the transmitter-empty cause.
    transmitEmptyPending_ = false;
    UpdateInterrupt();
}

void UartModel::ClearTransmitter(bool withShiftRegister)
{
    transmitFifo_.Clear();
    if (withShiftRegister)
        shifting_ = false;
    transmitEmptyPending_ = true;
}
