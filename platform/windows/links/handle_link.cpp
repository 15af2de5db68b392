#include "platform/windows/links/handle_link.h"

#include "platform/windows/api/windows_api.h"

#include <algorithm>
#include <cstring>

#include "platform/virtual_pc/os/clock.h"
#include "platform/windows/links/wait_handle.h"

namespace {

constexpr uint64_t NanosecondsPerMillisecond = 1000000;

// An operation whose event has its lowest bit set queues no completion packet.
OVERLAPPED FreshOperation(HANDLE event)
{
    OVERLAPPED operation{};
    operation.hEvent = reinterpret_cast<HANDLE>(reinterpret_cast<ULONG_PTR>(event) | 1);
    return operation;
}

} // namespace

HandleLink::HandleLink(HANDLE handle, Ownership ownership)
    : handle_(handle), ownership_(ownership), readEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      writeEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

HandleLink::~HandleLink()
{
    HandleLink::Close();
    CloseHandle(readEvent_);
    CloseHandle(writeEvent_);
}

void HandleLink::StartRead()
{
    if (readPending_ || peerGone_ || closed_)
        return;
    ResetEvent(readEvent_);
    readOverlapped_ = FreshOperation(readEvent_);
    readStart_ = readEnd_ = 0;
    if (!ReadFile(handle_, readBuffer_, ReadSize, nullptr, &readOverlapped_) && GetLastError() != ERROR_IO_PENDING) {
        MarkPeerGone();
        return;
    }
    readPending_ = true;
}

void HandleLink::CollectRead()
{
    if (!readPending_)
        return;
    DWORD got = 0;
    if (!GetOverlappedResult(handle_, &readOverlapped_, &got, FALSE)) {
        if (GetLastError() == ERROR_IO_INCOMPLETE)
            return;
        // ERROR_NETNAME_DELETED, a reset, a port that went away: the caller is gone.
        readPending_ = false;
        MarkPeerGone();
        return;
    }
    readPending_ = false;
    readEnd_ = got;
    if (got == 0 && EmptyReadEndsLine())
        MarkPeerGone();
}

std::size_t HandleLink::Receive(uint8_t* buffer, std::size_t max)
{
    if (closed_ || max == 0)
        return 0;
    // Receive is polled while the door waits: a good moment to send what is left.
    Flush();
    CollectRead();
    if (Buffered() == 0) {
        StartRead();
        CollectRead();
    }
    const std::size_t taken = std::min(max, Buffered());
    std::memcpy(buffer, readBuffer_ + readStart_, taken);
    readStart_ += taken;
    if (Buffered() == 0)
        StartRead();
    return taken;
}

void HandleLink::Send(uint8_t byte)
{
    if (closed_ || peerGone_)
        return;
    outgoing_.push_back(static_cast<char>(byte));
    if (outgoing_.size() >= SendBatch)
        Flush();
}

void HandleLink::Flush()
{
    if (writePending_ && !CollectWrite(0))
        return;
    StartWrite();
}

void HandleLink::StartWrite()
{
    if (writePending_ || outgoing_.empty() || peerGone_ || closed_)
        return;
    writing_.swap(outgoing_);
    outgoing_.clear();
    ResetEvent(writeEvent_);
    writeOverlapped_ = FreshOperation(writeEvent_);
    if (!WriteFile(handle_, writing_.data(), static_cast<DWORD>(writing_.size()), nullptr, &writeOverlapped_) &&
        GetLastError() != ERROR_IO_PENDING) {
        MarkPeerGone();
        return;
    }
    writePending_ = true;
}

bool HandleLink::CollectWrite(DWORD milliseconds)
{
    if (!writePending_)
        return true;
    if (milliseconds > 0)
        WaitForSingleObject(writeEvent_, milliseconds);
    DWORD put = 0;
    if (!GetOverlappedResult(handle_, &writeOverlapped_, &put, FALSE)) {
        if (GetLastError() == ERROR_IO_INCOMPLETE)
            return false;
        writePending_ = false;
        MarkPeerGone();
        return true;
    }
    writePending_ = false;
    // What a write left over goes out first with the next one.
    if (put < writing_.size())
        outgoing_.insert(0, writing_, put, std::string::npos);
    writing_.clear();
    return true;
}

bool HandleLink::CarrierDetect()
{
    if (closed_)
        return false;
    if (!peerGone_) {
        Flush();
        CollectRead();
        if (Buffered() == 0)
            StartRead();
    }
    // Bytes the caller sent before hanging up are still delivered; the
    // carrier drops once they have been read.
    if (peerGone_ && Buffered() == 0)
        return false;
    return ModemCarrier();
}

bool HandleLink::ClearToSend()
{
    // Once the caller is gone, bytes are dropped at once: nothing to wait for.
    if (closed_ || peerGone_)
        return true;
    Flush();
    return OutgoingBytes() <= OutgoingLimit && ModemClearToSend();
}

int HandleLink::WaitDescriptor() const
{
    // A line that has hung up would wake every sleep.
    return closed_ || peerGone_ ? NoWaitHandle : WaitFromHandle(readEvent_);
}

int HandleLink::WriteWaitDescriptor() const
{
    return closed_ || peerGone_ || !writePending_ ? NoWaitHandle : WaitFromHandle(writeEvent_);
}

void HandleLink::MarkPeerGone()
{
    peerGone_ = true;
    outgoing_.clear();
}

void HandleLink::FlushBounded()
{
    const uint64_t deadline = MonotonicNanoseconds() + uint64_t{CloseFlushMilliseconds} * NanosecondsPerMillisecond;
    while (!peerGone_ && OutgoingBytes() > 0) {
        Flush();
        const uint64_t now = MonotonicNanoseconds();
        if (now >= deadline)
            return;
        const DWORD left = static_cast<DWORD>((deadline - now + NanosecondsPerMillisecond - 1) / NanosecondsPerMillisecond);
        CollectWrite(left);
    }
}

void HandleLink::Close()
{
    if (closed_)
        return;
    FlushBounded();
    // The read under way is cancelled, so that what the caller types next
    // reaches the BBS, which takes the line back.
    for (auto [pending, operation] : {std::pair{&readPending_, &readOverlapped_}, std::pair{&writePending_, &writeOverlapped_}}) {
        if (!*pending)
            continue;
        CancelIoEx(handle_, operation);
        DWORD done = 0;
        GetOverlappedResult(handle_, operation, &done, TRUE);
        *pending = false;
    }
    closed_ = true;
    switch (ownership_) {
    case Ownership::OwnSocket:
        closesocket(reinterpret_cast<SOCKET>(handle_));
        return;
    case Ownership::OwnHandle:
        CloseHandle(handle_);
        return;
    case Ownership::Inherited:
        return;
    }
}
