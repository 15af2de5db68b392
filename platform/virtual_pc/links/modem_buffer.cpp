// The modem between a link and the UART (modem_buffer.h). What comes
// beyond its second of the line's rate is read and dropped, as a modem
// drops what its buffer cannot hold, so that a caller who floods the line
// holds the door about a second after the flood stops, not for as long as
// the kernel's queue lasts at the line's rate. The bytes wait in a ring of
// fixed size, so a flood that never lets it empty costs no more memory
// than one that does.
#include "platform/virtual_pc/links/modem_buffer.h"

#include <array>
#include <chrono>
#include <utility>

#include "platform/virtual_pc/links/open_link.h"
#include "platform/virtual_pc/os/line_signals.h"

namespace {

// A look at the line takes what it holds in reads of this size, but no
// more than a megabyte and for no longer than two milliseconds: a caller
// who sends faster than the door reads cannot keep it in here. The door
// looks some twenty times a second at the least, so it takes a flood far
// faster than any line's rate.
constexpr std::size_t ReadSize = 16 * 1024;
constexpr std::size_t LookBytes = 1024 * 1024;
constexpr std::chrono::microseconds LookTime{2000};

} // namespace

ModemBuffer::ModemBuffer(std::unique_ptr<Link> inner) : inner_(std::move(inner)) {}

std::size_t ModemBuffer::Receive(uint8_t* buffer, std::size_t max)
{
    TakeFromLine();
    std::size_t count = 0;
    for (; count < max && !waiting_.Empty(); ++count)
        buffer[count] = *waiting_.Pop();
    return count;
}

std::size_t ModemBuffer::TakeUndeliveredCount() { return std::exchange(undelivered_, 0); }

// Bytes the caller sent before he went are still delivered; the carrier
// drops once they have been taken. A hang-up signal drops it at once.
bool ModemBuffer::CarrierDetect()
{
    const bool carrier = inner_->CarrierDetect();
    return carrier || (Held() > 0 && !HangUpSignalled());
}

void ModemBuffer::SetLineSettings(uint32_t bitsPerSecond, uint8_t lineControl)
{
    limit_ = std::clamp<std::size_t>(bitsPerSecond / Uart::BitsPerCharacter(lineControl), 1, Capacity);
    inner_->SetLineSettings(bitsPerSecond, lineControl);
}

void ModemBuffer::Close()
{
    inner_->Close();
    waiting_.Clear();
}

// What the link kept for itself (a telnet caller's commands) took line
// time as data does: it counts against the buffer too, though only the
// data is lost when it overflows.
void ModemBuffer::TakeFromLine()
{
    std::array<uint8_t, ReadSize> bytes;
    const auto end = std::chrono::steady_clock::now() + LookTime;
    for (std::size_t taken = 0; taken < LookBytes && (taken == 0 || std::chrono::steady_clock::now() < end);) {
        const std::size_t got = inner_->Receive(bytes.data(), bytes.size());
        const std::size_t commands = inner_->TakeUndeliveredCount();
        if (got == 0 && commands == 0)
            return;
        taken += got + commands;
        undelivered_ += std::min(commands, Room());
        const std::size_t kept = std::min(got, Room());
        for (std::size_t i = 0; i < kept; ++i)
            waiting_.Push(bytes[i]);
        dropped_ += got - kept;
    }
}

std::unique_ptr<Link> WrapInModemBuffer(std::unique_ptr<Link> inner)
{
    return std::make_unique<ModemBuffer>(std::move(inner));
}
