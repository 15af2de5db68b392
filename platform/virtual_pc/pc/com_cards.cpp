/*
 * Drives the serial cards on a model clock that follows the host's clock and may be pushed ahead
 * of it. Service brings the cards up to a model time and flushes the links once the flush interval
 * has passed. PrepareSleep either moves the model on to a near event and refuses the sleep, or
 * flushes and says how long to sleep. After a refusal the caller has to take ModelTime and call
 * Service again, since the event itself is handled there.
 */
#include "platform/virtual_pc/pc/com_cards.h"

#include <algorithm>
#include <limits>

#include "platform/virtual_pc/os/clock.h"

namespace {

// Links hold what the UARTs sent until the machine sleeps, or this long
// for a core that keeps busy.
constexpr uint64_t FlushIntervalNanoseconds = 5'000'000;
constexpr uint64_t Never = std::numeric_limits<uint64_t>::max();

} // namespace

bool ComCards::Any() const
{
    for (const std::unique_ptr<SerialCard>& card : cards_)
        if (card)
            return true;
    return false;
}

void ComCards::Clear()
{
    for (std::unique_ptr<SerialCard>& card : cards_)
        card.reset();
    modelTime_ = 0;
    lastFlush_ = 0;
}

void ComCards::CloseLines()
{
    for (const std::unique_ptr<SerialCard>& card : cards_)
        if (card)
            card->Line().Close();
}

// Taking the larger value keeps a lead that PrepareSleep gave: with the model at 12 ms and the
// host at 10 ms, the result stays 12 ms.
uint64_t ComCards::ModelTime(uint64_t real)
{
    modelTime_ = std::max(modelTime_, real);
    return modelTime_;
}

void ComCards::FlushLinks(uint64_t real)
{
    lastFlush_ = real;
    for (const std::unique_ptr<SerialCard>& card : cards_)
        if (card)
            card->Line().Flush();
}

uint64_t ComCards::Service(uint64_t until)
{
    uint64_t reached = until;
    // Each card is asked to go to `until`, even when an earlier one stopped sooner; the result is
    // the earliest stop.
    for (const std::unique_ptr<SerialCard>& card : cards_)
        if (card)
            reached = std::min(reached, card->Service(until));
    const uint64_t real = MonotonicNanoseconds();
    if (real - lastFlush_ >= FlushIntervalNanoseconds)
        FlushLinks(real);
    return reached;
}

ComCards::NextEvent ComCards::Next() const
{
    NextEvent next{Never, 0};
    for (const std::unique_ptr<SerialCard>& card : cards_) {
        if (!card)
            continue;
        const uint64_t time = card->NextEventTime();
        if (time < next.time)
            next = NextEvent{time, card->MaxLead()};
    }
    return next;
}

uint64_t ComCards::NextEventTime() const { return Next().time; }

std::array<ComCards::LineWatch, ComCards::Count> ComCards::LineWatches() const
{
    std::array<LineWatch, Count> watches{};
    for (int index = 0; index < Count; ++index)
        if (const std::unique_ptr<SerialCard>& card = cards_[index])
            watches[index] = LineWatch{card->WakeDescriptor(), card->Line().WriteWaitDescriptor()};
    return watches;
}

std::optional<uint64_t> ComCards::PrepareSleep(uint64_t deadline)
{
    const uint64_t real = MonotonicNanoseconds();
    const uint64_t model = ModelTime(real);
    const NextEvent next = Next();
    if (next.time <= model)
        return std::nullopt;
    // An event 5 ms ahead with a lead of 8 ms moves the model there at once. The subtraction
    // cannot wrap, because next.time is past the model time, which is at least `real`.
    if (next.time != Never && next.time - real <= next.lead) {
        modelTime_ = next.time;
        return std::nullopt;
    }
    if (deadline <= real)
        return std::nullopt;
    // The model is as far ahead as it may run: sleep until an eighth of the
    // lead is left, so that the next batch is seven eighths of it.
    uint64_t wakeAt = deadline;
    // With a lead of 16 ms and an event at 40 ms, the wake-up is at 38 ms.
    if (next.time != Never)
        wakeAt = std::min(wakeAt, next.time - next.lead / 8);
    FlushLinks(real);
    return wakeAt > real ? wakeAt - real : 0;
}
