/*
 * Stands in for a line until a caller has come, then passes the calls on to it. WaitForCaller
 * trades the listener for the accepted line, or for none when the wait fails. Without a line,
 * receiving gives nothing, sent bytes vanish and no carrier shows.
 */
#include "platform/virtual_pc/links/listening_link.h"

#include <utility>

namespace {

class ListeningLink : public Link {
public:
    ListeningLink(std::unique_ptr<CallerListener> listener, int timeoutSeconds, GiveUpWaiting giveUp)
        : listener_(std::move(listener)), timeoutSeconds_(timeoutSeconds), giveUp_(giveUp)
    {
    }
    ~ListeningLink() override { Close(); }
    ListeningLink(const ListeningLink&) = delete;
    ListeningLink& operator=(const ListeningLink&) = delete;

    bool WaitForCaller(uint32_t callSeconds) override
    {
        // The wait happens once: a later call only repeats whether a caller came.
        if (!listener_)
            return line_ != nullptr;
        const uint32_t seconds = timeoutSeconds_ != 0 ? static_cast<uint32_t>(timeoutSeconds_) : callSeconds;
        line_ = listener_->AcceptBefore(seconds, giveUp_);
        // The listener goes whether or not a caller came, so no second one is accepted.
        listener_.reset();
        return line_ != nullptr;
    }

    std::size_t Receive(uint8_t* buffer, std::size_t max) override { return line_ ? line_->Receive(buffer, max) : 0; }
    // Bytes for a caller who never came are dropped at once.
    void Send(uint8_t byte) override
    {
        if (line_)
            line_->Send(byte);
    }
    void Flush() override
    {
        if (line_)
            line_->Flush();
    }
    bool CarrierDetect() override { return line_ && line_->CarrierDetect(); }
    // Without a line this says clear, so that a sender does not wait for a caller who never came.
    bool ClearToSend() override { return !line_ || line_->ClearToSend(); }
    void SetLineSettings(uint32_t bitsPerSecond, uint8_t lineControl) override
    {
        if (line_)
            line_->SetLineSettings(bitsPerSecond, lineControl);
    }
    int WaitDescriptor() const override { return line_ ? line_->WaitDescriptor() : -1; }
    int WriteWaitDescriptor() const override { return line_ ? line_->WriteWaitDescriptor() : -1; }
    // The destructor calls this again after an explicit Close, so the line's own Close must bear a
    // second call.
    void Close() override
    {
        if (line_)
            line_->Close();
        listener_.reset();
    }

private:
    std::unique_ptr<CallerListener> listener_;
    int timeoutSeconds_; // 0: the call's time decides
    GiveUpWaiting giveUp_;
    std::unique_ptr<Link> line_;
};

} // namespace

std::unique_ptr<Link> MakeListeningLink(std::unique_ptr<CallerListener> listener, int timeoutSeconds,
                                        GiveUpWaiting giveUp)
{
    return std::make_unique<ListeningLink>(std::move(listener), timeoutSeconds, giveUp);
}
