#pragma once
// PC hardware: I/O ports, the interrupt flag and the interrupt vector table.
#include <stdint.h>

#include "platform/core_entries.h"
#include "platform/far_pointer.h"

uint8_t PortRead(uint16_t port);
void PortWrite(uint16_t port, uint8_t value);

void DisableInterrupts();
void EnableInterrupts();

FarPointer GetInterruptVector(uint8_t vector);
void SetInterruptVector(uint8_t vector, FarPointer handler);

// The far pointer of the serial interrupt entry, which saves the machine
// state, calls PortInterrupt and returns from the interrupt.
FarPointer SerialInterruptEntry();
