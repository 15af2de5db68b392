#pragma once
// The machine's COM cards and the model time they run on. The model's clock
// is never behind the host's, and runs ahead of it by at most a card's lead
// while the core waits for a UART event due within that lead. So a door that
// sends byte by byte hands the link a batch of characters per sleep, and over
// time sends at the line's rate.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/virtual_pc/pc/serial_card.h"
#include "platform/uart_registers.h"

class ComCards {
public:
    static constexpr int Count = Uart::ComPortCount;

    // The card of COM(index + 1), or null.
    SerialCard* At(int index) const { return cards_[index].get(); }
    // The card of COMn (1 to Count), or null.
    SerialCard* AtCom(int com) const { return com < 1 || com > Count ? nullptr : At(com - 1); }
    // Puts `card` at COM(index + 1), replacing the one there.
    void Put(int index, std::unique_ptr<SerialCard> card) { cards_[index] = std::move(card); }
    bool Any() const;
    // No cards, the model time back to 0.
    void Clear();
    void CloseLines();

    // The model time at the host's time `real`.
    uint64_t ModelTime(uint64_t real);
    // Brings the cards to `until`, or to the earliest arrival on their way
    // that raised an interrupt; gives the time reached. Hands the links what
    // they hold when they have held it long enough.
    uint64_t Service(uint64_t until);
    // Before the host sleeps towards `deadline`: how long to sleep, or none
    // when the host is not to sleep (an event is due, or the model runs
    // ahead to an event within its lead). The links get what they hold.
    std::optional<uint64_t> PrepareSleep(uint64_t deadline);
    // The time of the next event of any card; UINT64_MAX when none is due.
    uint64_t NextEventTime() const;

    // What the host watches while it sleeps for a card: a descriptor that
    // turns readable when the line has news, and one that turns writable
    // when the line takes bytes the link holds back; -1 for none.
    struct LineWatch {
        int wake = -1;
        int writable = -1;
    };
    std::array<LineWatch, Count> LineWatches() const;

private:
    struct NextEvent {
        uint64_t time;
        uint64_t lead;
    };
    NextEvent Next() const;
    void FlushLinks(uint64_t real);

    std::array<std::unique_ptr<SerialCard>, Count> cards_;
    uint64_t modelTime_ = 0;
    uint64_t lastFlush_ = 0;
};
