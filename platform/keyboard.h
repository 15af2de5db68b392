#pragma once
// The local keyboard.
#include <stdint.h>

// There is no keyboard input any more (the host's standard input ended).
constexpr int16_t KeyEndOfInput = -1;

// Waits for the next key and returns its character code (0 to 255; an
// extended key arrives as 0 followed by its scan code), or KeyEndOfInput.
int16_t KeyboardReadKey();

// True once for every Ctrl-Break pressed since the last call.
bool TakeCtrlBreak();
