#pragma once
// Time services: the time of day, the BIOS tick count and a plain wait.
#include <stdint.h>

#include "platform/time_of_day.h"

TimeOfDay ReadTimeOfDay();

// Low word of the BIOS tick count (0040:006C), about 18.2 ticks a second.
uint16_t ReadBiosTick();

void WaitMilliseconds(uint16_t milliseconds);
