#pragma once
// The host's sleep while the core waits.
#include <cstdint>

// Sleeps until the monotonic time `deadline`, or sooner when a link has
// news or a UART's character time-out falls; the caller delivers the
// interrupts on waking. With the fake clock the clock is advanced instead.
void HostSleepUntil(uint64_t deadline);
