/*
 * Moves bytes between the door and a pair of descriptors without blocking, apart from a bounded
 * wait in Close. Send only gathers bytes; Flush hands them to the kernel, and Receive,
 * CarrierDetect and ClearToSend each call it, so polling the link also drives its output. Any hard
 * error on reading or writing ends in MarkPeerGone, after which waiting bytes are dropped and
 * carrier is off. The FdIo kind decides how each read and write is kept from blocking.
 */
#include "platform/posix/links/fd_link.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/virtual_pc/os/line_signals.h"

namespace {

// A pipe or terminal that polls writable takes at least this much without
// blocking.
constexpr std::size_t PolledWriteLimit = 256;

// EINTR belongs here too: no byte moved and the line is still good, so a later call simply tries
// again.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

int BytesWaiting(int fd)
{
    // A failed query counts as nothing waiting, so CheckForHangUp can still drop the carrier.
    int count = 0;
    if (ioctl(fd, FIONREAD, &count) != 0)
        return 0;
    return count;
}

bool PollNow(int fd, short events, short& revents)
{
    pollfd entry{fd, events, 0};
    if (poll(&entry, 1, 0) <= 0)
        return false;
    revents = entry.revents;
    return true;
}

} // namespace

void SetNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

FdLink::FdLink(int readFd, int writeFd, FdIo io, bool ownsDescriptors)
    : readFd_(readFd), writeFd_(writeFd), io_(io), ownsDescriptors_(ownsDescriptors)
{
    if (io_ != FdIo::OwnNonBlocking)
        return;
    // Only our own descriptors are switched: O_NONBLOCK sits on the open file, so another process
    // sharing it would see the change.
    SetNonBlocking(readFd_);
    if (writeFd_ != readFd_)
        SetNonBlocking(writeFd_);
}

// By now a derived class is already gone and its BeforeClose cannot run; a class that needs it
// calls Close in its own destructor, as PtyLink does.
FdLink::~FdLink() { FdLink::Close(); }

std::size_t FdLink::Receive(uint8_t* buffer, std::size_t max)
{
    if (closed_ || peerGone_ || max == 0)
        return 0;
    // Receive is polled while the door waits: a good moment to send what is left.
    Flush();
    ssize_t got = 0;
    switch (io_) {
    case FdIo::SharedSocket:
        got = recv(readFd_, buffer, max, MSG_DONTWAIT);
        break;
    case FdIo::OwnNonBlocking:
        got = read(readFd_, buffer, max);
        break;
    case FdIo::SharedPolled: {
        short revents = 0;
        // A hang-up or error also goes on to read, which then reports the end of file or the
        // error.
        if (!PollNow(readFd_, POLLIN, revents) || !(revents & (POLLIN | POLLHUP | POLLERR)))
            return 0;
        got = read(readFd_, buffer, max);
        break;
    }
    }
    if (got > 0)
        return static_cast<std::size_t>(got);
    if (got < 0 && WouldBlock(errno))
        return 0;
    // End of file, or an error such as ECONNRESET or EIO: the caller is gone.
    MarkPeerGone();
    return 0;
}

void FdLink::Send(uint8_t byte)
{
    if (closed_ || peerGone_ || HangUpSignalled())
        return;
    outgoing_.push_back(static_cast<char>(byte));
    if (OutgoingBytes() >= SendBatch)
        Flush();
}

bool FdLink::CarrierDetect()
{
    if (closed_ || HangUpSignalled())
        return false;
    if (!peerGone_) {
        Flush();
        CheckForHangUp();
    }
    return !peerGone_ && ModemCarrier();
}

bool FdLink::ClearToSend()
{
    // Once the caller is gone, bytes are dropped at once: nothing to wait for.
    if (closed_ || peerGone_)
        return true;
    Flush();
    // Exactly 65536 waiting bytes are still clear to send; 65537 are not.
    return OutgoingBytes() <= OutgoingLimit && ModemClearToSend();
}

// With nothing to send this gives -1, since a writable descriptor would end every sleep at once.
int FdLink::WriteWaitDescriptor() const { return closed_ || peerGone_ || OutgoingBytes() == 0 ? -1 : writeFd_; }

int FdLink::WaitDescriptor() const
{
    // A line that has hung up polls readable for good; it would wake every sleep.
    return closed_ || peerGone_ ? -1 : readFd_;
}

void FdLink::Close()
{
    if (closed_)
        return;
    // The order matters: flushing and BeforeClose both need the descriptors open.
    FlushBounded();
    BeforeClose();
    closed_ = true;
    if (!ownsDescriptors_)
        return;
    close(readFd_);
    // With one descriptor for both ways, a second close could hit a number already reused.
    if (writeFd_ != readFd_)
        close(writeFd_);
}

void FdLink::MarkPeerGone()
{
    peerGone_ = true;
    outgoing_.clear();
    outgoingStart_ = 0;
}

void FdLink::Flush()
{
    while (OutgoingBytes() > 0) {
        const long put = WriteSome(reinterpret_cast<const uint8_t*>(outgoing_.data()) + outgoingStart_,
                                   OutgoingBytes());
        if (put <= 0)
            break;
        outgoingStart_ += static_cast<std::size_t>(put);
    }
    if (OutgoingBytes() == 0) {
        outgoing_.clear();
        outgoingStart_ = 0;
    } else if (outgoingStart_ > OutgoingLimit) {
        // The sent front is cut only once it passes the limit, to avoid moving the rest after
        // every write: with 70000 of 100000 bytes sent, 30000 move to the start.
        outgoing_.erase(0, outgoingStart_);
        outgoingStart_ = 0;
    }
}

long FdLink::WriteSome(const uint8_t* bytes, std::size_t count)
{
    ssize_t put = 0;
    switch (io_) {
    case FdIo::SharedSocket:
        // MSG_NOSIGNAL turns a broken connection into an EPIPE error instead of SIGPIPE.
        put = send(writeFd_, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
        break;
    case FdIo::OwnNonBlocking:
        put = write(writeFd_, bytes, count);
        break;
    case FdIo::SharedPolled: {
        short revents = 0;
        if (!PollNow(writeFd_, POLLOUT, revents))
            return 0;
        if (revents & (POLLERR | POLLNVAL)) {
            MarkPeerGone();
            return -1;
        }
        if (!(revents & POLLOUT))
            return 0;
        put = write(writeFd_, bytes, std::min(count, PolledWriteLimit));
        break;
    }
    }
    if (put >= 0)
        return put;
    if (WouldBlock(errno))
        return 0;
    MarkPeerGone();
    return -1;
}

void FdLink::CheckForHangUp()
{
    // The write side asks for no events; poll reports errors and hang-ups regardless.
    pollfd entries[2] = {{readFd_, static_cast<short>(POLLIN | POLLRDHUP), 0}, {writeFd_, 0, 0}};
    const nfds_t count = writeFd_ == readFd_ ? 1 : 2;
    if (poll(entries, count, 0) <= 0)
        return;
    const short readEvents = entries[0].revents;
    if (readEvents & (POLLERR | POLLNVAL)) {
        MarkPeerGone();
        return;
    }
    // Bytes the caller sent before hanging up are still delivered; the
    // carrier drops once they have been read.
    if ((readEvents & (POLLHUP | POLLRDHUP)) && BytesWaiting(readFd_) == 0) {
        MarkPeerGone();
        return;
    }
    if (count == 2 && (entries[1].revents & (POLLERR | POLLHUP | POLLNVAL)))
        MarkPeerGone();
}

void FdLink::FlushBounded()
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(CloseFlushMilliseconds);
    while (!peerGone_ && !HangUpSignalled()) {
        Flush();
        if (OutgoingBytes() == 0)
            return;
        // Worked out anew each round, so after 500 ms the next poll waits at most 1500.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return;
        pollfd entry{writeFd_, POLLOUT, 0};
        poll(&entry, 1, static_cast<int>(left));
    }
}
