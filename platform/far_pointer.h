#pragma once
// A real-mode far pointer, as the interrupt vector table holds one: segment
// in the high word, offset in the low word.
#include <stdint.h>

using FarPointer = uint32_t;
