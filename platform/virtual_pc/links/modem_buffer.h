#pragma once
// The modem between a link and the UART: it takes what the caller sends as
// it comes and holds about a second of the line's rate of it, in a ring of
// fixed size; what comes beyond that is read and dropped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/virtual_pc/pc/byte_fifo.h"
#include "platform/virtual_pc/pc/link.h"
#include "platform/uart_registers.h"

class ModemBuffer : public Link {
public:
    // The line control byte of the shortest frame: 5 data bits, no parity, 1 stop bit.
    static constexpr uint8_t ShortestFrame = 0;
    // A second of the fastest rate in the shortest frame: no rate and frame
    // the UART can set holds more.
    static constexpr std::size_t Capacity = Uart::DivisorClockRate / Uart::BitsPerCharacter(ShortestFrame);

    explicit ModemBuffer(std::unique_ptr<Link> inner);

    // What the caller sent that waits for the UART, and how much may wait
    // at the line's rate and frame: never more than Capacity.
    std::size_t Held() const { return waiting_.Size() + undelivered_; }
    std::size_t Limit() const { return limit_; }

    std::size_t Receive(uint8_t* buffer, std::size_t max) override;
    std::size_t TakeUndeliveredCount() override;
    std::uint64_t ReceivedBytesDropped() const override { return dropped_; }
    void Send(uint8_t byte) override { inner_->Send(byte); }
    void Flush() override { inner_->Flush(); }
    bool CarrierDetect() override;
    bool ClearToSend() override { return inner_->ClearToSend(); }
    void SetModemControl(bool dtr, bool rts) override { inner_->SetModemControl(dtr, rts); }
    void SetLineSettings(uint32_t bitsPerSecond, uint8_t lineControl) override;
    bool WaitForCaller(uint32_t callSeconds) override { return inner_->WaitForCaller(callSeconds); }
    int WaitDescriptor() const override { return inner_->WaitDescriptor(); }
    int WriteWaitDescriptor() const override { return inner_->WriteWaitDescriptor(); }
    void Close() override;

private:
    void TakeFromLine();
    std::size_t Room() const { return limit_ - std::min(limit_, Held()); }

    std::unique_ptr<Link> inner_;
    ByteFifo<Capacity> waiting_;
    std::size_t undelivered_ = 0;
    // Until the UART sets a rate: a second of the fastest one, 8N1.
    std::size_t limit_ = Uart::DivisorClockRate / Uart::BitsPerCharacter(Uart::LcrWordLengthMask);
    std::uint64_t dropped_ = 0;
};
