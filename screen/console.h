#pragma once
// The local console: one active window on the 80 x 25 cell memory.
// Positions are 1-based and window-relative.
#include <stdint.h>

#include "base/short_string.h"
#include "base/text_attribute.h"

constexpr uint8_t LineInputLimit = 126;

// The console's current text attribute.
extern constinit uint8_t LocalAttr;

// Screen blank is not assumed: the window becomes the whole screen and
// LocalAttr the attribute under the cursor without its blink bit.
void ConsoleInit();

void ConsoleSetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void ConsoleClearWindow();
void ConsoleClearToEol();
void ConsoleMoveTo(uint8_t column, uint8_t row);
uint8_t ConsoleColumn();
uint8_t ConsoleRow();
void ConsolePutChar(uint8_t ch);
void ConsoleWrite(const String& text);
void ConsoleWrite(const char* text);
// The number in decimal, right-aligned with blanks to `width` (0: no fill).
void ConsoleWriteNumber(int32_t value, uint8_t width);
uint16_t ConsoleGetCursorShape();
void ConsoleSetCursorShape(uint16_t shape);
void ConsoleSetRetraceWait(bool wait);
// One line typed at the keyboard, at most 126 characters, ended by Enter,
// with Backspace editing. End of keyboard input ends the program (exit 0).
void ConsoleReadLine(String& line);
