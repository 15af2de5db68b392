#pragma once
// The control bytes and blank that the console, the interpreter, the text
// files and the door output all deal in.
#include <stdint.h>

constexpr uint8_t Nul = 0;
constexpr uint8_t CtrlC = 3;
constexpr uint8_t Bel = 7;
constexpr uint8_t Bs = 8;
constexpr uint8_t Tab = 9;
constexpr uint8_t Lf = 10;
constexpr uint8_t Ff = 12;
constexpr uint8_t Cr = 13;
constexpr uint8_t Xon = 0x11;
constexpr uint8_t Xoff = 0x13;
constexpr uint8_t CtrlZ = 26;
constexpr uint8_t Esc = 27;
constexpr uint8_t Blank = 32;
constexpr uint8_t Del = 127;
