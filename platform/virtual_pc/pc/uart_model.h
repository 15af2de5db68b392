#pragma once
// A 16550A UART. The chip core only: registers, divisor latch, receive FIFO
// with trigger levels and the character time-out, transmit FIFO and shift
// register taking one character time each, modem status with deltas,
// loop-back, interrupt identification and the INTR output. Its line side is
// a Link: transmitted bytes, DTR/RTS and the rate and frame go to it, and
// the machine feeds received bytes and the DCD and CTS inputs in.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/virtual_pc/pc/byte_fifo.h"
#include "platform/uart_registers.h"

class Link;

class UartModel {
public:
    explicit UartModel(Link& line);

    // Register access at `offset` 0..7 from the base address.
    uint8_t Read(uint16_t offset);
    void Write(uint16_t offset, uint8_t value);

    // Model time in nanoseconds; the machine moves it forward before every
    // access. The character time-out and the transmitter's steps fall by it.
    void AdvanceTo(uint64_t now);
    // When the character time-out would fall or the transmitter takes its
    // next step; UINT64_MAX when nothing is due.
    uint64_t NextEventTime() const;
    // The time one character takes on the line at the programmed rate and frame.
    uint64_t CharacterNanoseconds() const;

    // A byte from the line; one with no room is lost and sets the overrun
    // bit. In loop-back the line is disconnected: the byte is lost.
    void ReceiveByte(uint8_t byte);
    void SetLineInputs(bool carrierDetect, bool clearToSend);

    // The INTR output as the PC's bus sees it (gated by OUT2).
    bool InterruptOutput() const { return interruptOutput_; }
    void SetInterruptListener(std::function<void(bool level)> listener);

    uint8_t InterruptIdent() const { return interruptIdent_; }
    uint16_t Divisor() const;
    bool FifoEnabled() const { return (fifoControl_ & Uart::FcrEnable) != 0; }
    std::size_t ReceiveLevel() const { return receiveFifo_.Size(); }
    // The level at which the receiver raises its data-available cause.
    std::size_t ReceiveTriggerLevel() const { return TriggerLevel(); }
    // Bytes written and not yet out on the line (FIFO and shift register).
    std::size_t TransmitLevel() const { return transmitFifo_.Size() + (shifting_ ? 1 : 0); }

private:
    bool LoopBack() const;
    bool DivisorLatchSelected() const;
    std::size_t ReceiveCapacity() const;
    std::size_t TriggerLevel() const;
    uint8_t LineStatus() const;
    uint8_t ReadReceiveBuffer();
    uint8_t ReadInterruptIdent();
    uint8_t ReadLineStatus();
    uint8_t ReadModemStatus();
    void WriteTransmitHolding(uint8_t value);
    void WriteInterruptEnable(uint8_t value);
    void WriteFifoControl(uint8_t value);
    void WriteLineControl(uint8_t value);
    void WriteModemControl(uint8_t value);
    void Receive(uint8_t byte);
    void ClearReceiveFifo();
    void CheckCharacterTimeout();
    uint64_t CharacterTimeoutTime() const;
    // Transmitter: the FIFO (one cell without it) feeds the shift register.
    std::size_t TransmitCapacity() const;
    uint64_t NextTransmitStep() const;
    void RunTransmitterUntil(uint64_t until);
    void ClearTransmitter(bool withShiftRegister);
    void UpdateModemInputs();
    void ReportLineSettings();
    void ReportModemControl();
    // The one place that derives the interrupt identification and the INTR
    // output from the enable register and the pending causes.
    void UpdateInterrupt();

    Link& line_;
    std::function<void(bool)> listener_;

    uint8_t interruptEnable_ = 0;
    uint8_t interruptIdent_ = Uart::IirNoInterrupt;
    uint8_t fifoControl_ = 0;
    uint8_t lineControl_ = 0;
    uint8_t modemControl_ = 0;
    uint8_t lineErrors_ = 0;
    uint8_t modemStatus_ = 0;
    uint8_t scratch_ = 0;
    // Rate at power-on until a program sets one: 9600 bps.
    uint8_t divisorLow_ = 12;
    uint8_t divisorHigh_ = 0;
    uint8_t lastReceived_ = 0;

    // Without the FIFO the receiver holds one byte: only its first cell is used.
    ByteFifo<Uart::FifoDepth> receiveFifo_;
    // Likewise the transmit holding register is the first cell of this FIFO.
    ByteFifo<Uart::FifoDepth> transmitFifo_;
    // Since when the FIFO's first byte has waited there.
    uint64_t transmitHeadSince_ = 0;
    bool shifting_ = false;
    uint8_t shiftByte_ = 0;
    uint64_t shiftDone_ = 0;

    bool transmitEmptyPending_ = false;
    bool timeoutPending_ = false;
    bool interruptOutput_ = false;

    bool lineCarrier_ = false;
    bool lineClearToSend_ = false;

    uint64_t now_ = 0;
    uint64_t lastReceiveActivity_ = 0;

    bool settingsReported_ = false;
    uint16_t reportedDivisor_ = 0;
    uint8_t reportedFrame_ = 0;
    uint8_t reportedLines_ = 0xFF;
};
