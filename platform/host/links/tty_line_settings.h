#pragma once
// The termios form of a UART's rate and line control byte.
#include <cstdint>
#include <termios.h>

// The frame bits of the line control register; break (0x40) and the
// divisor latch access bit (0x80) are no part of the frame.
namespace LineControl {
constexpr uint8_t WordLengthMask = 0x03; // 0: 5 bits .. 3: 8 bits
constexpr uint8_t TwoStopBits = 0x04;    // 1.5 with 5-bit words
constexpr uint8_t ParityEnable = 0x08;
constexpr uint8_t EvenParity = 0x10;
constexpr uint8_t StickParity = 0x20;
constexpr uint8_t FrameBits = WordLengthMask | TwoStopBits | ParityEnable | EvenParity | StickParity;
} // namespace LineControl

// The standard termios speed nearest to `bitsPerSecond` by ratio.
speed_t NearestTermiosSpeed(uint32_t bitsPerSecond);

// Word length, stop bits and parity of a line control byte as c_cflag bits.
tcflag_t TermiosFrameFlags(uint8_t lineControl);
constexpr tcflag_t TermiosFrameMask = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR;
