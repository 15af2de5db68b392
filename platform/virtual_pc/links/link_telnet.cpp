// Telnet over a socket link: the door's 0xFF bytes go out doubled, and the
// caller's option negotiation is answered and taken out of what the UART
// receives.
#include <utility>
#include <vector>

#include "platform/virtual_pc/links/open_link.h"
#include "platform/virtual_pc/links/telnet_filter.h"
#include "platform/virtual_pc/links/telnet_negotiation.h"
#include "platform/virtual_pc/links/telnet_protocol.h"

namespace {

class TelnetLink : public Link {
public:
    explicit TelnetLink(std::unique_ptr<Link> inner) : inner_(std::move(inner)) {}

    std::size_t Receive(uint8_t* buffer, std::size_t max) override
    {
        std::size_t delivered = 0;
        uint8_t raw[RawReadSize];
        // Reads until data shows up or the line has nothing more, so a read
        // of pure negotiation does not look like an idle line; but no more
        // than a few reads, so a caller who sends nothing but commands
        // cannot keep the door in here: its waits must run out on time.
        for (int read = 0; delivered == 0 && read < RawReadsPerCall; ++read) {
            const std::size_t limit = max < sizeof raw ? max : sizeof raw;
            const std::size_t got = inner_->Receive(raw, limit);
            if (got == 0)
                break;
            for (std::size_t i = 0; i < got; ++i) {
                const TelnetEvent event = filter_.Step(raw[i]);
                if (event.kind == TelnetEvent::Kind::Data) {
                    buffer[delivered++] = event.value;
                    continue;
                }
                ++undelivered_;
                if (event.kind == TelnetEvent::Kind::Negotiation)
                    Reply(negotiation_.Answer(event.verb, event.value));
            }
        }
        return delivered;
    }

    std::size_t TakeUndeliveredCount() override { return std::exchange(undelivered_, 0); }

    void Send(uint8_t byte) override
    {
        inner_->Send(byte);
        if (byte == Telnet::Iac)
            inner_->Send(Telnet::Iac);
    }

    void Flush() override { inner_->Flush(); }
    bool CarrierDetect() override { return inner_->CarrierDetect(); }
    bool ClearToSend() override { return inner_->ClearToSend(); }
    // The door opens its port by raising DTR: only then does the caller hear
    // from it. A call that turns out local, or ends at a set-up error,
    // sends the caller nothing, and its terminal stays as the BBS left it.
    void SetModemControl(bool dtr, bool rts) override
    {
        inner_->SetModemControl(dtr, rts);
        if (!dtr || opened_)
            return;
        opened_ = true;
        SendRaw(negotiation_.Opening());
        SendRaw(heldAnswers_);
        heldAnswers_.clear();
    }
    void SetLineSettings(uint32_t bitsPerSecond, uint8_t lineControl) override
    {
        inner_->SetLineSettings(bitsPerSecond, lineControl);
    }
    bool WaitForCaller(uint32_t callSeconds) override { return inner_->WaitForCaller(callSeconds); }
    int WaitDescriptor() const override { return inner_->WaitDescriptor(); }
    int WriteWaitDescriptor() const override { return inner_->WriteWaitDescriptor(); }
    void Close() override { inner_->Close(); }

private:
    static constexpr std::size_t RawReadSize = 4096;
    static constexpr int RawReadsPerCall = 4;

    // A reply the line cannot take now is dropped rather than queued: a
    // caller who sends commands and never reads must not fill our memory.
    // Negotiation goes out at once, not with the next batch of data.
    void SendRaw(const std::vector<uint8_t>& bytes)
    {
        // Most requests of a flood need no answer: they cost no look at the line.
        if (bytes.empty() || !inner_->ClearToSend())
            return;
        for (uint8_t byte : bytes)
            inner_->Send(byte);
        inner_->Flush();
    }

    // Answers to what the caller asked before the port was opened wait for
    // the opening; the negotiation's limit on answers per option bounds them.
    void Reply(const std::vector<uint8_t>& answer)
    {
        if (opened_)
            SendRaw(answer);
        else
            heldAnswers_.insert(heldAnswers_.end(), answer.begin(), answer.end());
    }

    std::unique_ptr<Link> inner_;
    bool opened_ = false;
    std::vector<uint8_t> heldAnswers_;
    TelnetFilter filter_;
    TelnetNegotiation negotiation_;
    std::size_t undelivered_ = 0;
};

} // namespace

std::unique_ptr<Link> WrapInTelnet(std::unique_ptr<Link> inner) { return std::make_unique<TelnetLink>(std::move(inner)); }
