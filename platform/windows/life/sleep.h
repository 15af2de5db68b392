#pragma once
// The Windows program's sleep while the core waits.
#include <cstdint>

// Sleeps until the monotonic time `deadline`, or sooner when a line has
// news, a UART event falls or a console control event comes; the caller
// delivers the interrupts on waking.
void WindowsSleepUntil(uint64_t deadline);
