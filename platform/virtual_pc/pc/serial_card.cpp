#include "platform/virtual_pc/pc/serial_card.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// A line without a descriptor to wait on is asked every eight character
// times. One with a descriptor is asked when the machine's sleep saw it
// turn readable or writable, while its bytes flow, and twenty times a
// second for what no descriptor shows (a device's modem lines).
constexpr uint64_t PollIntervalCharacters = 8;
constexpr uint64_t DescriptorPollNanoseconds = 50'000'000;

// The model runs at most this many character times ahead of the real
// clock, and never more than 30 ms: sends reach the link in batches of
// about that size, and one sleep serves a batch.
constexpr uint64_t LeadCharacters = 96;
constexpr uint64_t LongestLead = 30'000'000;

// At power-on at most this much of what waits in the link is taken.
constexpr std::size_t TypedAheadLimit = 4096;

} // namespace

SerialCard::SerialCard(std::unique_ptr<Link> link, uint8_t irq) : link_(std::move(link)), uart_(*link_), irq_(irq)
{
    TakeWaitingBytes();
}

void SerialCard::TakeWaitingBytes()
{
    std::array<uint8_t, 256> bytes{};
    std::size_t taken = 0;
    while (taken < TypedAheadLimit) {
        const std::size_t got = link_->Receive(bytes.data(), bytes.size());
        if (got == 0)
            break;
        for (std::size_t i = 0; i < got; ++i)
            uart_.ReceiveByte(bytes[i]);
        taken += got;
    }
    // What a telnet caller negotiated before power-on took no line time of ours.
    link_->TakeUndeliveredCount();
    uart_.SetLineInputs(link_->CarrierDetect(), link_->ClearToSend());
}

uint64_t SerialCard::ArrivalOf(std::size_t index) const
{
    return nextArrival_ + index * uart_.CharacterNanoseconds();
}

uint64_t SerialCard::Service(uint64_t now)
{
    while (!onTheLine_.Empty() && nextArrival_ <= now) {
        uart_.AdvanceTo(nextArrival_);
        const bool before = uart_.InterruptOutput();
        uart_.ReceiveByte(*onTheLine_.Pop());
        lastArrival_ = nextArrival_;
        nextArrival_ += uart_.CharacterNanoseconds();
        if (!before && uart_.InterruptOutput() && !onTheLine_.Empty() && nextArrival_ <= now)
            return lastArrival_;
    }
    uart_.AdvanceTo(now);
    if (lineBusyUntil_ != 0) {
        if (now < lineBusyUntil_)
            return now;
        // The line is free again: it is asked at once, whatever its descriptor says.
        lineBusyUntil_ = 0;
        lineNews_ = true;
    }
    // While bytes flow, the line is asked again before its buffer runs dry,
    // so that the line stays busy; an idle line waits for its descriptor.
    const bool runningLow = lineFlowing_ && onTheLine_.Size() <= LineBufferSize / 2;
    if (link_->WaitDescriptor() >= 0 ? (lineNews_ || runningLow || now >= nextPoll_) : now >= nextPoll_)
        AskLine(now);
    return now;
}

void SerialCard::AskLine(uint64_t now)
{
    lineNews_ = false;
    nextPoll_ = now + (link_->WaitDescriptor() >= 0 ? DescriptorPollNanoseconds
                                                     : PollIntervalCharacters * uart_.CharacterNanoseconds());
    std::array<uint8_t, LineBufferSize> bytes{};
    const std::size_t room = LineBufferSize - onTheLine_.Size();
    const std::size_t received = room == 0 ? 0 : link_->Receive(bytes.data(), room);
    const std::size_t undelivered = link_->TakeUndeliveredCount();
    const uint64_t character = uart_.CharacterNanoseconds();
    // A byte that finds the line idle starts now; one behind another starts
    // when the one before it has arrived. What the link kept for itself
    // came first and held the line as long as so many characters.
    const uint64_t lineFree =
        onTheLine_.Empty() ? std::max(now, lastArrival_) : ArrivalOf(onTheLine_.Size() - 1);
    if (undelivered > 0)
        lineBusyUntil_ = lineFree + undelivered * character;
    if (received > 0 && onTheLine_.Empty())
        nextArrival_ = lineFree + (undelivered + 1) * character;
    for (std::size_t i = 0; i < received; ++i)
        onTheLine_.Push(bytes[i]);
    lineFlowing_ = received > 0;
    uart_.SetLineInputs(link_->CarrierDetect(), link_->ClearToSend());
}

uint64_t SerialCard::NextEventTime() const
{
    uint64_t next = uart_.NextEventTime();
    if (lineBusyUntil_ != 0)
        next = std::min(next, lineBusyUntil_);
    if (onTheLine_.Empty())
        return next;
    // The receiver's line rises at its trigger level; the last byte on the
    // line is taken in time for the link to be asked again.
    const std::size_t level = uart_.ReceiveLevel();
    const std::size_t trigger = uart_.ReceiveTriggerLevel();
    const std::size_t needed = level >= trigger ? 1 : trigger - level;
    const std::size_t index = std::min(needed, onTheLine_.Size()) - 1;
    next = std::min(next, ArrivalOf(index));
    // A line without a descriptor says nothing by itself: while bytes flow,
    // its next look is due in time to keep the line busy.
    if (link_->WaitDescriptor() < 0)
        next = std::min(next, nextPoll_);
    return next;
}

uint64_t SerialCard::MaxLead() const { return std::min(LeadCharacters * uart_.CharacterNanoseconds(), LongestLead); }

int SerialCard::WakeDescriptor() const
{
    // A full line buffer would only be woken again at once; a busy line is
    // asked when it is free.
    if (onTheLine_.Size() == LineBufferSize || lineBusyUntil_ != 0)
        return -1;
    return link_->WaitDescriptor();
}
