// The receiver of the 16550A model: FIFO or one-byte holding register,
// trigger levels, overrun, and the character time-out.
#include "platform/virtual_pc/pc/uart_model.h"

#include <limits>

namespace {

constexpr uint64_t NanosecondsPerSecond = 1000000000;
// The receiver reports a time-out when no character came in or went out of
// the FIFO for four character times.
constexpr uint64_t TimeoutCharacters = 4;

} // namespace

std::size_t UartModel::ReceiveCapacity() const { return FifoEnabled() ? Uart::FifoDepth : 1; }

std::size_t UartModel::TriggerLevel() const
{
    if (!FifoEnabled())
        return 1;
    std::size_t level = 1;
    for (const Uart::FifoTrigger& trigger : Uart::FifoTriggers)
        if ((fifoControl_ & Uart::FcrTriggerMask) == trigger.bits)
            level = trigger.level;
    return level;
}

uint64_t UartModel::CharacterNanoseconds() const
{
    const uint64_t bits = Uart::BitsPerCharacter(lineControl_);
    // A divisor of 0 stops a real chip's rate generator; it is timed as 1 here.
    const uint64_t divisor = Divisor() == 0 ? 1 : Divisor();
    return bits * divisor * NanosecondsPerSecond / Uart::DivisorClockRate;
}

void UartModel::CheckCharacterTimeout()
{
    if (now_ < CharacterTimeoutTime())
        return;
    timeoutPending_ = true;
    UpdateInterrupt();
}

uint64_t UartModel::CharacterTimeoutTime() const
{
    if (timeoutPending_ || !FifoEnabled() || receiveFifo_.Empty())
        return std::numeric_limits<uint64_t>::max();
    return lastReceiveActivity_ + TimeoutCharacters * CharacterNanoseconds();
}


void UartModel::ReceiveByte(uint8_t byte)
{
    if (LoopBack())
        return;
    Receive(byte);
}

void UartModel::Receive(uint8_t byte)
{
    if (receiveFifo_.Size() == ReceiveCapacity()) {
        lineErrors_ |= Uart::LsrOverrun;
        UpdateInterrupt();
        return;
    }
    receiveFifo_.Push(byte);
    lastReceiveActivity_ = now_;
    UpdateInterrupt();
}

void UartModel::ClearReceiveFifo()
{
    receiveFifo_.Clear();
    timeoutPending_ = false;
}

uint8_t UartModel::ReadReceiveBuffer()
{
    if (const std::optional<uint8_t> byte = receiveFifo_.Pop())
        lastReceived_ = *byte;
    // Reading the buffer restarts the time-out and clears its indication.
    lastReceiveActivity_ = now_;
    timeoutPending_ = false;
    UpdateInterrupt();
    return lastReceived_;
}

void UartModel::WriteFifoControl(uint8_t value)
{
    const bool enable = (value & Uart::FcrEnable) != 0;
    // Switching the FIFOs on or off empties both, the byte being shifted
    // out included; the reset bits empty one FIFO each.
    const bool switched = enable != FifoEnabled();
    if (switched || (value & Uart::FcrClearReceive) != 0)
        ClearReceiveFifo();
    if (switched || (value & Uart::FcrClearTransmit) != 0)
        ClearTransmitter(switched);
    fifoControl_ = enable ? static_cast<uint8_t>(value & (Uart::FcrEnable | Uart::FcrTriggerMask)) : 0;
    UpdateInterrupt();
}
