#pragma once
// What both halves of the serial driver (taking the port, and using it) do
// with the open port's UART.
#include <stdint.h>

#include "platform/uart_registers.h"
#include "serial/serial_port.h"

// The I/O port of a UART register of the open port.
inline uint16_t Register(uint16_t offset) { return static_cast<uint16_t>(PortBase + offset); }

// DTR and RTS tell the modem the door is there; OUT2 gates the UART's
// interrupt line onto the bus.
constexpr uint8_t McrDoorLines = Uart::McrDtr | Uart::McrRts | Uart::McrOut2;
