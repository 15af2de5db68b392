// Time of day from DOS, the BIOS tick, the waits and the idle hint.
#include "platform/clock.h"

#include "platform/dos/dos_services.h"
#include "platform/idle.h"

namespace {

constexpr uint8_t MultiplexInterrupt = 0x2F;
// A multitasker (Windows, OS/2, DESQview, DOSBox) gives the slice to others.
constexpr uint16_t ReleaseTimeSlice = 0x1680;

// One tick of the BIOS clock is 65536 / 1193182 s = 54.9254 ms.
constexpr uint32_t TenThousandthsMsPerTick = 549254;
constexpr uint32_t TenThousandthsPerMs = 10000;

} // namespace

TimeOfDay ReadTimeOfDay()
{
    uint16_t ax = static_cast<uint16_t>(Dos::GetTime << 8);
    uint16_t cx;
    uint16_t dx;
    asm volatile("int %[vector]" : "+a"(ax), "=c"(cx), "=d"(dx) : [vector] "i"(Dos::Interrupt) : "memory");
    return TimeOfDay{static_cast<uint8_t>(cx >> 8), static_cast<uint8_t>(cx), static_cast<uint8_t>(dx >> 8),
                     static_cast<uint8_t>(dx)};
}

uint16_t ReadBiosTick() { return Dos::FarReadWord(Bios::DataSegment, Bios::TickCountLow); }

void IdleHint()
{
    uint16_t ax = ReleaseTimeSlice;
    asm volatile("int %[vector]" : "+a"(ax) : [vector] "i"(MultiplexInterrupt) : "memory");
}

void WaitMilliseconds(uint16_t milliseconds)
{
    if (milliseconds == 0)
        return;
    // The first tick change may come at once: one change more than the
    // whole ticks of the wait makes it never short.
    const uint32_t scaled = static_cast<uint32_t>(milliseconds) * TenThousandthsPerMs;
    uint16_t changes = static_cast<uint16_t>((scaled + TenThousandthsMsPerTick - 1) / TenThousandthsMsPerTick + 1);
    uint16_t last = ReadBiosTick();
    while (changes > 0) {
        IdleHint();
        const uint16_t now = ReadBiosTick();
        if (now != last) {
            last = now;
            --changes;
        }
    }
}
