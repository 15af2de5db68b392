#pragma once
// The termios form of a UART's rate and line control byte.
#include <cstdint>
#include <termios.h>

#include "platform/uart_registers.h"

// The standard termios speed nearest to `bitsPerSecond` by ratio.
speed_t NearestTermiosSpeed(uint32_t bitsPerSecond);

// Word length, stop bits and parity of a line control byte as c_cflag bits.
tcflag_t TermiosFrameFlags(uint8_t lineControl);
constexpr tcflag_t TermiosFrameMask = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR;
