#pragma once
// A link over file descriptors: the common part of the socket, standard I/O,
// pty and tty links. Reads and writes never block; sent bytes gather in an
// outgoing buffer and go out in batches, and what the kernel does not take
// waits there for later calls.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/virtual_pc/pc/link.h"

// How a descriptor is kept from blocking.
enum class FdIo {
    // A socket we may share with another process: MSG_DONTWAIT per call,
    // the descriptor's flags stay as they are.
    SharedSocket,
    // A descriptor of our own, switched to O_NONBLOCK.
    OwnNonBlocking,
    // A descriptor we share and is no socket (standard I/O on a pipe or a
    // terminal): poll before each read and write, writes in small pieces.
    SharedPolled,
};

// Switches the descriptor to O_NONBLOCK, with no call to change a flag
// that is already set.
void SetNonBlocking(int fd);

class FdLink : public Link {
public:
    // Above this many bytes waiting to go out, the link is not clear to send.
    static constexpr std::size_t OutgoingLimit = 64 * 1024;
    // Close waits at most this long for the outgoing bytes to leave.
    static constexpr int CloseFlushMilliseconds = 2000;

    FdLink(int readFd, int writeFd, FdIo io, bool ownsDescriptors);
    ~FdLink() override;
    FdLink(const FdLink&) = delete;
    FdLink& operator=(const FdLink&) = delete;

    // Sent bytes wait in the outgoing buffer until Flush or a full batch.
    static constexpr std::size_t SendBatch = 1024;

    std::size_t Receive(uint8_t* buffer, std::size_t max) override;
    void Send(uint8_t byte) override;
    void Flush() override;
    bool CarrierDetect() override;
    bool ClearToSend() override;
    int WaitDescriptor() const override;
    int WriteWaitDescriptor() const override;
    void Close() override;

    std::size_t OutgoingBytes() const { return outgoing_.size() - outgoingStart_; }

protected:
    // The modem lines of a device that has them; a link without them has
    // carrier and clear to send for as long as the peer is there.
    virtual bool ModemCarrier() { return true; }
    virtual bool ModemClearToSend() { return true; }
    // Runs in Close after the last flush, before the descriptors close.
    virtual void BeforeClose() {}

    int readFd() const { return readFd_; }
    int writeFd() const { return writeFd_; }
    bool peerGone() const { return peerGone_; }
    void MarkPeerGone();

private:
    // Bytes written, 0 when the kernel takes none now, -1 when the line is gone.
    long WriteSome(const uint8_t* bytes, std::size_t count);
    void CheckForHangUp();
    void FlushBounded();

    int readFd_;
    int writeFd_;
    FdIo io_;
    bool ownsDescriptors_;
    bool peerGone_ = false;
    bool closed_ = false;
    std::string outgoing_;
    std::size_t outgoingStart_ = 0;
};
