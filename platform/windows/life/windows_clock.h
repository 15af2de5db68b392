#pragma once
// The time of day of the Windows program; its monotonic clock is the PC
// model's (pc/host_clock.h).
#include "platform/time_of_day.h"

TimeOfDay WindowsTimeOfDay();
