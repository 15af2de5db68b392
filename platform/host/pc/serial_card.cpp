#include "platform/host/pc/serial_card.h"

#include <array>

namespace {

// The line is asked at most every eight character times, so that a busy
// core does not ask the line's descriptor at every port access. Half the
// FIFO's depth can arrive in between, so the FIFO does not overrun.
constexpr uint64_t PollIntervalCharacters = Uart::FifoDepth / 2;

} // namespace

SerialCard::SerialCard(std::unique_ptr<Link> link, uint8_t irq) : link_(std::move(link)), uart_(*link_), irq_(irq) {}

void SerialCard::Service(uint64_t now)
{
    uart_.AdvanceTo(now);
    if (now < nextPoll_)
        return;
    nextPoll_ = now + PollIntervalCharacters * uart_.CharacterNanoseconds();
    std::array<uint8_t, Uart::FifoDepth> bytes{};
    const std::size_t room = uart_.ReceiveRoom();
    const std::size_t received = room == 0 ? 0 : link_->Receive(bytes.data(), room);
    for (std::size_t i = 0; i < received; ++i)
        uart_.ReceiveByte(bytes[i]);
    uart_.SetLineInputs(link_->CarrierDetect(), link_->ClearToSend());
}

int SerialCard::WakeDescriptor() const
{
    // A full receiver would only be woken again at once.
    if (uart_.ReceiveRoom() == 0)
        return -1;
    return link_->WaitDescriptor();
}
