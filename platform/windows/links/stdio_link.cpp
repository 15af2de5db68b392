// The caller on standard input and standard output, as a BBS that pipes
// the line through the door has it. Standard output then belongs to the
// caller alone; the program's own reports go to standard error. Anonymous
// pipes know no overlapped I/O: input is looked at without waiting (the
// card asks every few character times), output is written as it comes.

#include <algorithm>
#include <string>

#include "platform/windows/windows_api.h"
#include "platform/host/links/link_kinds.h"
#include "platform/windows/links/handle_link.h"

namespace {

class PipeLink : public Link {
public:
    PipeLink(HANDLE input, HANDLE output) : input_(input), output_(output) {}

    std::size_t Receive(uint8_t* buffer, std::size_t max) override
    {
        if (gone_ || max == 0)
            return 0;
        Flush();
        DWORD waiting = 0;
        // A file has no such count: it is read to its end.
        if (PeekNamedPipe(input_, nullptr, 0, nullptr, &waiting, nullptr)) {
            if (waiting == 0)
                return 0;
        } else if (GetLastError() != ERROR_INVALID_FUNCTION) {
            gone_ = true;
            return 0;
        } else {
            waiting = static_cast<DWORD>(max);
        }
        DWORD got = 0;
        if (!ReadFile(input_, buffer, static_cast<DWORD>(std::min<std::size_t>(waiting, max)), &got, nullptr) ||
            got == 0)
            gone_ = true;
        return got;
    }

    void Send(uint8_t byte) override
    {
        if (gone_)
            return;
        outgoing_.push_back(static_cast<char>(byte));
        if (outgoing_.size() >= HandleLink::SendBatch)
            Flush();
    }

    void Flush() override
    {
        if (outgoing_.empty() || gone_)
            return;
        DWORD put = 0;
        if (!WriteFile(output_, outgoing_.data(), static_cast<DWORD>(outgoing_.size()), &put, nullptr))
            gone_ = true;
        outgoing_.clear();
    }

    bool CarrierDetect() override
    {
        Flush();
        return !gone_;
    }
    bool ClearToSend() override { return true; }
    void Close() override { Flush(); }

private:
    HANDLE input_;
    HANDLE output_;
    std::string outgoing_;
    bool gone_ = false;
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
