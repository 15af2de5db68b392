// I/O ports, the interrupt flag and the vector table (INT 21h 35h/25h).
#include "platform/hardware.h"

#include "platform/dos/dos_services.h"

uint8_t PortRead(uint16_t port)
{
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port) : "memory");
    return value;
}

void PortWrite(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port) : "memory"); }

void DisableInterrupts() { asm volatile("cli" : : : "memory"); }

void EnableInterrupts() { asm volatile("sti" : : : "memory"); }

FarPointer GetInterruptVector(uint8_t vector)
{
    uint16_t ax = static_cast<uint16_t>((Dos::GetVector << 8) | vector);
    uint16_t offset;
    uint16_t segment;
    // DOS answers in ES:BX; the compiled code needs ES back as it was.
    asm volatile("pushw %%es\n\t"
                 "int %[dos]\n\t"
                 "movw %%es, %1\n\t"
                 "popw %%es"
                 : "+a"(ax), "=r"(segment), "=b"(offset)
                 : [dos] "i"(Dos::Interrupt)
                 : "memory");
    return (static_cast<FarPointer>(segment) << 16) | offset;
}

void SetInterruptVector(uint8_t vector, FarPointer handler)
{
    const uint16_t ax = static_cast<uint16_t>((Dos::SetVector << 8) | vector);
    const uint16_t segment = static_cast<uint16_t>(handler >> 16);
    const uint16_t offset = static_cast<uint16_t>(handler);
    // DOS takes the handler in DS:DX.
    asm volatile("pushw %%ds\n\t"
                 "movw %2, %%ds\n\t"
                 "int %[dos]\n\t"
                 "popw %%ds"
                 :
                 : "a"(ax), "d"(offset), "r"(segment), [dos] "i"(Dos::Interrupt)
                 : "memory");
}

FarPointer SerialInterruptEntry()
{
    return (static_cast<FarPointer>(Dos::ProgramSegment()) << 16) | Dos::Offset(reinterpret_cast<const void*>(&DosSerialEntry));
}
