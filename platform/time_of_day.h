#pragma once
// The time of day as DOS gives it (INT 21h 2Ch).
#include <stdint.h>

struct TimeOfDay {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t hundredths;
};
