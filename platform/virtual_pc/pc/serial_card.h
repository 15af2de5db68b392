#pragma once
// A COM card of the virtual PC: a 16550 with a link on its line side, and
// the glue that moves received bytes and line states from the link into
// the chip as model time passes. A byte from the link takes one character
// time on the line before the receiver has it, so a caller is received at
// most at the line's rate and what it sends beyond that waits in the link.
#include <cstdint>
#include <memory>

#include "platform/virtual_pc/pc/link.h"
#include "platform/virtual_pc/pc/byte_fifo.h"
#include "platform/virtual_pc/pc/uart_model.h"

class SerialCard {
public:
    // Bytes the card takes from the link ahead of the line: enough to keep
    // the line busy between two looks at the link.
    static constexpr std::size_t LineBufferSize = 2 * Uart::FifoDepth;

    // The chip powers on with the link: what the caller typed before that
    // reaches its receiver at once (one byte held, the rest overrun).
    SerialCard(std::unique_ptr<Link> link, uint8_t irq);

    UartModel& Chip() { return uart_; }
    const UartModel& Chip() const { return uart_; }
    Link& Line() { return *link_; }
    // Bytes taken from the link that have not reached the receiver yet.
    std::size_t BytesOnTheLine() const { return onTheLine_.Size(); }
    uint8_t Irq() const { return irq_; }

    // Moves the chip's time to `now`, with each byte of the line arriving
    // at its own time, then asks the link for more when it is due. Stops
    // early when an arrival raised the chip's interrupt line while more
    // bytes are due: the machine runs the handler at that time, then goes
    // on. Gives the time the card has reached.
    uint64_t Service(uint64_t now);
    // When something the program can see happens next: the chip's own
    // event, the receiver reaching its trigger level (or taking the last
    // byte on the line), or a busy line coming free; UINT64_MAX when
    // nothing is due.
    uint64_t NextEventTime() const;
    // How far the model may run ahead of the real clock for this card.
    uint64_t MaxLead() const;
    // A descriptor that turns readable when the line has news; -1 when
    // there is none or the card has no room to take news.
    int WakeDescriptor() const;
    // The line has news: it is asked at the next service.
    void LineHasNews() { lineNews_ = true; }

private:
    void TakeWaitingBytes();
    void AskLine(uint64_t now);
    uint64_t ArrivalOf(std::size_t index) const;

    std::unique_ptr<Link> link_;
    UartModel uart_;
    uint8_t irq_;
    // Bytes read from the link and still on their way along the line.
    ByteFifo<LineBufferSize> onTheLine_;
    // When the first of them arrives; each next one a character time later.
    uint64_t nextArrival_ = 0;
    uint64_t lastArrival_ = 0;
    uint64_t nextPoll_ = 0;
    bool lineNews_ = true;
    // The last look at the line found bytes.
    bool lineFlowing_ = false;
    // Until then the line carries bytes that the link keeps for itself (a
    // telnet caller's commands); 0 when it does not.
    uint64_t lineBusyUntil_ = 0;
};
