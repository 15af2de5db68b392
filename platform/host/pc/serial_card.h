#pragma once
// A COM card of the virtual PC: a 16550 with a link on its line side, and
// the glue that moves received bytes and line states from the link into
// the chip as model time passes.
#include <cstdint>
#include <memory>

#include "platform/host/links/link.h"
#include "platform/host/pc/uart_model.h"

class SerialCard {
public:
    SerialCard(std::unique_ptr<Link> link, uint8_t irq);

    UartModel& Chip() { return uart_; }
    const UartModel& Chip() const { return uart_; }
    Link& Line() { return *link_; }
    uint8_t Irq() const { return irq_; }

    // Moves the chip's time to `now`, then gives it what the line has.
    void Service(uint64_t now);
    // A descriptor that turns readable when the line has news; -1 when
    // there is none or the receiver has no room to take news.
    int WakeDescriptor() const;
    // The line has news: it is asked at the next service.
    void LineHasNews() { nextPoll_ = 0; }

private:
    std::unique_ptr<Link> link_;
    UartModel uart_;
    uint8_t irq_;
    uint64_t nextPoll_ = 0;
};
