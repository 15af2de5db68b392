#pragma once
// PC hardware: I/O ports, the interrupt flag and the interrupt vector table.
#include <stdint.h>

// A real-mode far pointer: segment in the high word, offset in the low word.
using FarPointer = uint32_t;

uint8_t PortRead(uint16_t port);
void PortWrite(uint16_t port, uint8_t value);

void DisableInterrupts();
void EnableInterrupts();

FarPointer GetInterruptVector(uint8_t vector);
void SetInterruptVector(uint8_t vector, FarPointer handler);

// The far pointer of the serial interrupt entry, which saves the machine
// state, calls PortInterrupt and returns from the interrupt.
FarPointer SerialInterruptEntry();

// The core's serial interrupt handler, which the entry calls. With 1023 bytes
// waiting it drops a new byte rather than let the ring read as empty.
void PortInterrupt();
