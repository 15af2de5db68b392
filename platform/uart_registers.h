#pragma once
// Register map of the 8250 / 16450 / 16550A UART: offsets from the port's
// base address and the bits of each register. The driver and the host's
// UART model both use it.
#include <stdint.h>

namespace Uart {

// Standard COM port base addresses.
constexpr uint16_t Com1Base = 0x3F8;
constexpr uint16_t Com2Base = 0x2F8;
constexpr uint16_t Com3Base = 0x3E8;
constexpr uint16_t Com4Base = 0x2E8;
constexpr uint16_t RegisterCount = 8;

// The standard COM ports: COM1 and COM3 on IRQ 4, COM2 and COM4 on IRQ 3.
struct ComPort {
    uint16_t base;
    uint8_t irq;
};
constexpr uint8_t ComPortCount = 4;
constexpr ComPort ComPorts[ComPortCount] = {{Com1Base, 4}, {Com2Base, 3}, {Com3Base, 4}, {Com4Base, 3}};

// With LCR bit 7 (divisor-latch access) clear:
constexpr uint16_t ReceiveBuffer = 0;   // read
constexpr uint16_t TransmitHolding = 0; // write
constexpr uint16_t InterruptEnable = 1; // read/write

// With LCR bit 7 set:
constexpr uint16_t DivisorLow = 0;  // read/write
constexpr uint16_t DivisorHigh = 1; // read/write

// In either state:
constexpr uint16_t InterruptIdent = 2; // read
constexpr uint16_t FifoControl = 2;    // write
constexpr uint16_t LineControl = 3;    // read/write
constexpr uint16_t ModemControl = 4;   // read/write
constexpr uint16_t LineStatus = 5;     // read
constexpr uint16_t ModemStatus = 6;    // read
constexpr uint16_t Scratch = 7;        // read/write

// Interrupt enable register.
constexpr uint8_t IerReceivedData = 0x01;
constexpr uint8_t IerTransmitEmpty = 0x02;
constexpr uint8_t IerLineStatus = 0x04;
constexpr uint8_t IerModemStatus = 0x08;
constexpr uint8_t IerWritable = 0x0F;

// Interrupt identification register: bit 0 clear while an interrupt is
// pending, bits 1 to 3 the cause, bits 6 and 7 set while the FIFOs are on.
constexpr uint8_t IirNoInterrupt = 0x01;
constexpr uint8_t IirIdentMask = 0x07;
constexpr uint8_t IirModemStatus = 0x00;
constexpr uint8_t IirTransmitEmpty = 0x02;
constexpr uint8_t IirReceivedData = 0x04;
constexpr uint8_t IirLineStatus = 0x06;
constexpr uint8_t IirCharacterTimeout = 0x0C;
constexpr uint8_t IirCauseMask = 0x0F;
constexpr uint8_t IirFifosEnabled = 0xC0;

// FIFO control register.
constexpr uint8_t FcrEnable = 0x01;
constexpr uint8_t FcrClearReceive = 0x02;
constexpr uint8_t FcrClearTransmit = 0x04;
constexpr uint8_t FcrDmaMode = 0x08;
constexpr uint8_t FcrTriggerMask = 0xC0;
constexpr uint8_t FcrTrigger1 = 0x00;
constexpr uint8_t FcrTrigger4 = 0x40;
constexpr uint8_t FcrTrigger8 = 0x80;
constexpr uint8_t FcrTrigger14 = 0xC0;
constexpr uint8_t FifoDepth = 16;

// The receive FIFO's trigger levels: bytes waiting before the UART asks
// for service, and the FCR bits that choose each.
struct FifoTrigger {
    uint8_t level;
    uint8_t bits;
};
constexpr FifoTrigger FifoTriggers[] = {{1, FcrTrigger1}, {4, FcrTrigger4}, {8, FcrTrigger8}, {14, FcrTrigger14}};

// Line control register.
constexpr uint8_t LcrWordLengthMask = 0x03; // data bits minus 5
constexpr uint8_t LcrTwoStopBits = 0x04;
constexpr uint8_t LcrParityEnable = 0x08;
constexpr uint8_t LcrEvenParity = 0x10;
constexpr uint8_t LcrStickParity = 0x20;
constexpr uint8_t LcrBreak = 0x40;
constexpr uint8_t LcrDivisorLatch = 0x80;
constexpr uint8_t LcrShortestWord = 5;
// The bits that make the frame; break and the divisor latch are no part of it.
constexpr uint8_t LcrFrameBits = LcrWordLengthMask | LcrTwoStopBits | LcrParityEnable | LcrEvenParity | LcrStickParity;

// The bits of one character on the line in the frame a line control byte
// sets: a start bit, the data bits, a parity bit when on, the stop bits.
constexpr uint8_t BitsPerCharacter(uint8_t lineControl)
{
    return static_cast<uint8_t>(1 + LcrShortestWord + (lineControl & LcrWordLengthMask) +
                                ((lineControl & LcrParityEnable) != 0 ? 1 : 0) +
                                ((lineControl & LcrTwoStopBits) != 0 ? 2 : 1));
}

// Modem control register.
constexpr uint8_t McrDtr = 0x01;
constexpr uint8_t McrRts = 0x02;
constexpr uint8_t McrOut1 = 0x04;
constexpr uint8_t McrOut2 = 0x08; // gates the interrupt line onto the PC's bus
constexpr uint8_t McrLoopBack = 0x10;
constexpr uint8_t McrWritable = 0x1F;

// Line status register.
constexpr uint8_t LsrDataReady = 0x01;
constexpr uint8_t LsrOverrun = 0x02;
constexpr uint8_t LsrParityError = 0x04;
constexpr uint8_t LsrFramingError = 0x08;
constexpr uint8_t LsrBreak = 0x10;
constexpr uint8_t LsrTransmitEmpty = 0x20; // transmit holding register empty
constexpr uint8_t LsrTransmitterIdle = 0x40;
constexpr uint8_t LsrFifoError = 0x80;
constexpr uint8_t LsrErrorBits = LsrOverrun | LsrParityError | LsrFramingError | LsrBreak;

// Modem status register: deltas in the low nibble, line states above.
constexpr uint8_t MsrDeltaCts = 0x01;
constexpr uint8_t MsrDeltaDsr = 0x02;
constexpr uint8_t MsrTrailingRi = 0x04;
constexpr uint8_t MsrDeltaDcd = 0x08;
constexpr uint8_t MsrDeltaBits = 0x0F;
constexpr uint8_t MsrCts = 0x10;
constexpr uint8_t MsrDsr = 0x20;
constexpr uint8_t MsrRi = 0x40;
constexpr uint8_t MsrDcd = 0x80;

// The divisor latch divides this rate (1.8432 MHz / 16).
constexpr int32_t DivisorClockRate = 115200;

} // namespace Uart
