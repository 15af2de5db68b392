// The modem between a link and the UART: it takes what the caller sends as
// it comes and holds about a second of the line's rate of it. What comes
// beyond that is read and dropped, as a modem drops what its buffer cannot
// hold, so that a caller who floods the line holds the door about a second
// after the flood stops, not for as long as the kernel's queue lasts at
// the line's rate.
#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <utility>

#include "platform/virtual_pc/os/line_signals.h"
#include "platform/virtual_pc/links/open_link.h"
#include "platform/uart_registers.h"

namespace {

class ModemBuffer : public Link {
public:
    explicit ModemBuffer(std::unique_ptr<Link> inner) : inner_(std::move(inner)) {}

    std::size_t Receive(uint8_t* buffer, std::size_t max) override
    {
        TakeFromLine();
        const std::size_t count = std::min(max, waiting_.size() - waitingStart_);
        std::copy_n(waiting_.data() + waitingStart_, count, buffer);
        waitingStart_ += count;
        if (waitingStart_ == waiting_.size()) {
            waiting_.clear();
            waitingStart_ = 0;
        }
        return count;
    }

    std::size_t TakeUndeliveredCount() override { return std::exchange(undelivered_, 0); }
    std::uint64_t ReceivedBytesDropped() const override { return dropped_; }

    void Send(uint8_t byte) override { inner_->Send(byte); }
    void Flush() override { inner_->Flush(); }

    // Bytes the caller sent before it went are still delivered; the carrier
    // drops once they have been taken. A hang-up signal drops it at once.
    bool CarrierDetect() override
    {
        const bool carrier = inner_->CarrierDetect();
        return carrier || (Waiting() > 0 && !HangUpSignalled());
    }

    bool ClearToSend() override { return inner_->ClearToSend(); }
    void SetModemControl(bool dtr, bool rts) override { inner_->SetModemControl(dtr, rts); }

    void SetLineSettings(uint32_t bitsPerSecond, uint8_t lineControl) override
    {
        limit_ = std::max<std::size_t>(1, bitsPerSecond / Uart::BitsPerCharacter(lineControl));
        inner_->SetLineSettings(bitsPerSecond, lineControl);
    }

    bool WaitForCaller(uint32_t callSeconds) override { return inner_->WaitForCaller(callSeconds); }
    int WaitDescriptor() const override { return inner_->WaitDescriptor(); }
    int WriteWaitDescriptor() const override { return inner_->WriteWaitDescriptor(); }

    void Close() override
    {
        inner_->Close();
        waiting_.clear();
        waitingStart_ = 0;
    }

private:
    // A look at the line takes what it holds in reads of this size, but no
    // more than a megabyte and for no longer than two milliseconds: a caller
    // who sends faster than the door reads cannot keep it in here. The door
    // looks some twenty times a second at the least, so it takes a flood
    // far faster than any line's rate.
    static constexpr std::size_t ReadSize = 16 * 1024;
    static constexpr std::size_t LookBytes = 1024 * 1024;
    static constexpr std::chrono::microseconds LookTime{2000};

    std::size_t Waiting() const { return waiting_.size() - waitingStart_ + undelivered_; }

    // What the link kept for itself (a telnet caller's commands) took line
    // time as data does: it counts against the buffer too, though only
    // the data is lost when it overflows.
    void TakeFromLine()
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
            waiting_.append(reinterpret_cast<const char*>(bytes.data()), kept);
            dropped_ += got - kept;
        }
    }

    std::size_t Room() const { return limit_ - std::min(limit_, Waiting()); }

    std::unique_ptr<Link> inner_;
    std::string waiting_;
    std::size_t waitingStart_ = 0;
    std::size_t undelivered_ = 0;
    // Until the UART sets a rate: a second of the fastest one, 8N1.
    std::size_t limit_ = Uart::DivisorClockRate / Uart::BitsPerCharacter(Uart::LcrWordLengthMask);
    std::uint64_t dropped_ = 0;
};

} // namespace

std::unique_ptr<Link> WrapInModemBuffer(std::unique_ptr<Link> inner)
{
    return std::make_unique<ModemBuffer>(std::move(inner));
}
