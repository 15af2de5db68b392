#pragma once
// The program's own exit codes; a fatal run-time error ends with its error
// number instead.
#include <stdint.h>

constexpr uint8_t ExitNormal = 0;
// A setting the program cannot take, or a line that cannot be opened.
constexpr uint8_t ExitBadSetting = 1;
constexpr uint8_t ExitCtrlBreak = 255;
