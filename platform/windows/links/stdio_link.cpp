// The caller on standard input and standard output, as a BBS that pipes
// the line through the door has it. Standard output then belongs to the
// caller alone; the program's own reports go to standard error. Anonymous
// pipes know no overlapped I/O: a thread reads the input (links/pipe_reader.h),
// and output is written as it comes.

#include <string>

#include "platform/windows/api/windows_api.h"
#include "platform/virtual_pc/os/link_kinds.h"
#include "platform/windows/links/handle_link.h"
#include "platform/windows/links/pipe_reader.h"
#include "platform/windows/links/wait_handle.h"

namespace {

class PipeLink : public Link {
public:
    PipeLink(HANDLE input, HANDLE output) : reader_(input), output_(output) {}

    std::size_t Receive(uint8_t* buffer, std::size_t max) override
    {
        Flush();
        return reader_.Take(buffer, max);
    }

    void Send(uint8_t byte) override
    {
        if (writeFailed_)
            return;
        outgoing_.push_back(static_cast<char>(byte));
        if (outgoing_.size() >= HandleLink::SendBatch)
            Flush();
    }

    void Flush() override
    {
        if (outgoing_.empty() || writeFailed_)
            return;
        DWORD put = 0;
        if (!WriteFile(output_, outgoing_.data(), static_cast<DWORD>(outgoing_.size()), &put, nullptr))
            writeFailed_ = true;
        outgoing_.clear();
    }

    bool CarrierDetect() override
    {
        Flush();
        return !writeFailed_ && !reader_.Ended();
    }
    bool ClearToSend() override { return true; }
    int WaitDescriptor() const override { return reader_.Ended() ? NoWaitHandle : WaitFromHandle(reader_.Event()); }
    void Close() override { Flush(); }

private:
    PipeReader reader_;
    HANDLE output_;
    std::string outgoing_;
    bool writeFailed_ = false;
};

} // namespace

std::unique_ptr<Link> OpenStdioLink(std::string& error)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE || output == nullptr || output == INVALID_HANDLE_VALUE) {
        error = "the program has no standard input or output";
        return nullptr;
    }
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode)) {
        error = "standard input is the console; the caller's line must be a pipe or a socket";
        return nullptr;
    }
    return std::make_unique<PipeLink>(input, output);
}
