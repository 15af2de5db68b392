#pragma once
// The local interpreter of the ANSI subset that door output carries.
#include <stdint.h>

#include "base/short_string.h"

// The escape sequence received so far, ESC and "[" included; its length is
// the interpreter's state (0 Idle, 1 Escape, 2 Bracket, 3 or more Parameters).
extern constinit String EscBuffer;
extern constinit int16_t EscSavedColumn;
extern constinit int16_t EscSavedRow;

void LocalWrite(const String& text);
void LocalAnsiChar(uint8_t ch);
