#pragma once
// A link over a Windows handle opened for overlapped I/O: a socket (the
// caller's that the BBS handed down, or one of the door's own) or a COM
// port. Reads and writes never block. One read is always under way while
// the link has nothing buffered, and its event is the link's wait handle;
// sent bytes gather and go out in batches, one write under way at a time.
//
// ReadFile and WriteFile serve every socket alike: under Wine a socket
// inherited from another process takes recv() and WriteFile() but refuses
// send() and WSASend() (WSAENOTSOCK), and overlapped I/O changes none of the
// socket's modes, which the BBS that shares it relies on. Each operation's
// event has its lowest bit set, so that nothing reaches a completion port
// the BBS may have tied to the socket.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/windows/api/windows_api.h"
#include "platform/virtual_pc/pc/link.h"

class HandleLink : public Link {
public:
    // Above this many bytes waiting to go out, the link is not clear to send.
    static constexpr std::size_t OutgoingLimit = 64 * 1024;
    // Sent bytes wait until Flush or a batch of this many.
    static constexpr std::size_t SendBatch = 1024;
    // Close waits at most this long for the outgoing bytes to leave.
    static constexpr DWORD CloseFlushMilliseconds = 2000;

    enum class Ownership {
        OwnSocket, // a socket of the door's own, closed with closesocket
        OwnHandle, // a device of the door's own, closed with CloseHandle
        // The BBS's socket: it keeps the line, so our copy is left as it
        // is and goes with the process.
        Inherited,
    };

    HandleLink(HANDLE handle, Ownership ownership);
    ~HandleLink() override;
    HandleLink(const HandleLink&) = delete;
    HandleLink& operator=(const HandleLink&) = delete;

    // The read under way: its bytes, and its event as the wait.
    std::size_t Receive(uint8_t* buffer, std::size_t max) override;
    int WaitDescriptor() const override;
    // The write under way and the batch behind it, and its event.
    void Send(uint8_t byte) override;
    void Flush() override;
    int WriteWaitDescriptor() const override;
    bool ClearToSend() override;
    bool CarrierDetect() override;
    void Close() override;

protected:
    HANDLE handle() const { return handle_; }
    // The modem lines of a device that has them; a link without them has
    // carrier and clear to send for as long as the peer is there.
    virtual bool ModemCarrier() { return true; }
    virtual bool ModemClearToSend() { return true; }
    // Whether a read that completed with no bytes means the peer has gone
    // (a socket's end of stream); a COM port's read ends empty at its
    // time-out.
    virtual bool EmptyReadEndsLine() const { return true; }

private:
    void StartRead();
    void CollectRead();
    void StartWrite();
    // Whether the write under way has finished (waiting up to `milliseconds`).
    bool CollectWrite(DWORD milliseconds);
    void MarkPeerGone();
    void FlushBounded();
    std::size_t Buffered() const { return readEnd_ - readStart_; }
    std::size_t OutgoingBytes() const { return outgoing_.size() + (writePending_ ? writing_.size() : 0); }

    static constexpr std::size_t ReadSize = 1024;

    HANDLE handle_;
    Ownership ownership_;
    HANDLE readEvent_;
    HANDLE writeEvent_;
    OVERLAPPED readOverlapped_{};
    OVERLAPPED writeOverlapped_{};
    uint8_t readBuffer_[ReadSize];
    std::size_t readStart_ = 0;
    std::size_t readEnd_ = 0;
    bool readPending_ = false;
    std::string outgoing_;
    std::string writing_;
    bool writePending_ = false;
    bool peerGone_ = false;
    bool closed_ = false;
};
