#pragma once
// The BIOS tick: the PC's timer counts 1193182 pulses a second and the BIOS
// one tick every 65536 of them, 18.2065 ticks a second, from the program's
// first look at the count.
#include <cstdint>

// BIOS tick count since start.
uint32_t BiosTicksSinceStart();
// Monotonic time at which the next tick falls.
uint64_t NextBiosTickNanoseconds();
// Counts from the next look at the clock again (the clock was changed).
void RestartBiosTick();
