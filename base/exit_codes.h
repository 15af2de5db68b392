#pragma once
// The program's own exit codes; a fatal run-time error ends with its error
// number instead.
#include <stdint.h>

constexpr uint8_t ExitNormal = 0;
constexpr uint8_t ExitCtrlBreak = 255;
