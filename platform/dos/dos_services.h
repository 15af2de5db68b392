#pragma once
// What the DOS platform's files share: the start-up's variables, the call
// into DOS and the reach into memory outside the program's segment.
#include <stdint.h>

// Kept by the start-up code (start.S).
extern "C" {
extern volatile uint8_t DosBreakPending;
extern volatile uint16_t DosCriticalErrorCode;
extern uint8_t DosArgumentTotal;
extern uint8_t DosArgumentStart[];
extern uint8_t DosArgumentLength[];
void DosSerialEntry();
[[noreturn]] __attribute__((regparm(0))) void DosExit(uint32_t exitCode);
}

namespace Dos {

constexpr uint8_t Interrupt = 0x21;
constexpr uint8_t SetVector = 0x25;
constexpr uint8_t GetTime = 0x2C;
constexpr uint8_t CreateFile = 0x3C;
constexpr uint8_t OpenFile = 0x3D;
constexpr uint8_t CloseFile = 0x3E;
constexpr uint8_t ReadFile = 0x3F;
constexpr uint8_t WriteFile = 0x40;
constexpr uint8_t EraseFile = 0x41;
constexpr uint8_t SeekFile = 0x42;
constexpr uint8_t GetVector = 0x35;
constexpr uint8_t RenameFile = 0x56;

constexpr uint16_t StandardOutput = 1;
constexpr uint16_t StandardError = 2;

// The registers of an INT 21h call that takes DS:DX (and ES:DI, both the
// program's segment) and returns in AX, DX and the carry flag.
struct Call {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t di = 0;
};

struct Result {
    uint16_t ax;
    uint16_t dx;
    bool failed;
};

inline Result Int21(const Call& call)
{
    uint16_t ax = call.ax;
    uint16_t dx = call.dx;
    bool carry;
    asm volatile("int %[vector]"
                 : "+a"(ax), "+d"(dx), "=@ccc"(carry)
                 : "b"(call.bx), "c"(call.cx), "D"(call.di), [vector] "i"(Interrupt)
                 : "memory");
    return Result{ax, dx, carry};
}

// The 16-bit offset of an object in the program's segment.
inline uint16_t Offset(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

inline uint16_t ProgramSegment()
{
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// Far memory goes through FS, which the compiled code never uses.
inline uint16_t FarReadWord(uint16_t segment, uint16_t offset)
{
    uint16_t value;
    asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

inline void FarWriteWord(uint16_t segment, uint16_t offset, uint16_t value)
{
    asm volatile("movw %0, %%fs\n\tmovw %1, %%fs:(%2)"
                 :
                 : "r"(segment), "r"(value), "r"(static_cast<uint32_t>(offset))
                 : "memory");
}

} // namespace Dos

namespace Bios {
constexpr uint16_t DataSegment = 0x40;
constexpr uint16_t TickCountLow = 0x6C;
} // namespace Bios
