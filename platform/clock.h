#pragma once
// Time services: the time of day, the BIOS tick count and a plain wait.
#include <stdint.h>

struct TimeOfDay {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t hundredths;
};

TimeOfDay ReadTimeOfDay();

// Low word of the BIOS tick count (0040:006C), about 18.2 ticks a second.
uint16_t ReadBiosTick();

void WaitMilliseconds(uint16_t milliseconds);
