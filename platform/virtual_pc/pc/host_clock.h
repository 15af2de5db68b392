#pragma once
// The one service the PC model takes from the host it runs on: a monotonic
// clock, which the model's time follows. Each host defines it.
#include <cstdint>

uint64_t HostMonotonicNanoseconds();
