#pragma once
// The line side of a virtual UART: what connects COMn to a real caller.
// Each host has its own kinds of link; the model sees only this.
#include <cstddef>
#include <cstdint>

class Link {
public:
    virtual ~Link() = default;

    // Up to `max` bytes the caller has sent, without waiting; 0 when none.
    virtual std::size_t Receive(uint8_t* buffer, std::size_t max) = 0;
    // Bytes the link read from the line since the last call without handing
    // them on (a telnet caller's commands). They took the line's time as
    // data does, so the card waits that long before it asks again.
    virtual std::size_t TakeUndeliveredCount() { return 0; }
    // Bytes the caller sent that the link dropped because more than about a
    // second of the line's rate waited, as a modem's buffer drops them.
    virtual std::uint64_t ReceivedBytesDropped() const { return 0; }
    // Sends one byte. The link may hold it back to send it with others:
    // until Flush, or until it holds a batch.
    virtual void Send(uint8_t byte) = 0;
    // Hands what the link holds back to the line now, as far as the line
    // takes it without waiting.
    virtual void Flush() {}
    // Data carrier detect: the caller is connected.
    virtual bool CarrierDetect() = 0;
    // Clear to send: the link takes bytes now.
    virtual bool ClearToSend() = 0;
    // Modem control lines driven by the UART.
    virtual void SetModemControl(bool dtr, bool rts) { (void)dtr; (void)rts; }
    // Line rate and frame (the line control register byte).
    virtual void SetLineSettings(uint32_t bitsPerSecond, uint8_t lineControl)
    {
        (void)bitsPerSecond;
        (void)lineControl;
    }
    // A descriptor that becomes readable when bytes or a hang-up arrive; -1 if none.
    virtual int WaitDescriptor() const { return -1; }
    // While the link holds bytes the line did not take: a descriptor that
    // becomes writable when it takes more; -1 otherwise.
    virtual int WriteWaitDescriptor() const { return -1; }
    // A line that still waits for its caller (a listening socket) waits for
    // him now: at most its own time-out, or else `callSeconds`, the time the
    // call has. False when it is still without one; a line that has its
    // caller gives true at once.
    virtual bool WaitForCaller(uint32_t callSeconds)
    {
        (void)callSeconds;
        return true;
    }
    // Sends what is still buffered and closes the line.
    virtual void Close() {}
};
