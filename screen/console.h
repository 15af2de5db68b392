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
// ConsoleMoveTo of the cursor's column and row plus these steps, worked out
// in 16 bits, of which the low 8 bits of each count.
void ConsoleMoveBy(uint16_t columns, uint16_t rows);
uint8_t ConsoleColumn();
uint8_t ConsoleRow();
// Ctrl-Break is taken at the console's next output or input: the console
// echoes it and the program ends. ConsolePutChar looks for it before its
// byte, a write of many bytes once before its first output; a writer of its
// own calls ConsoleTakeBreak there and then puts its bytes with the two
// operations that do not look.
void ConsoleTakeBreak();
// Between the two, the hardware cursor stays where it is and is placed at
// the console's cursor once, at the release (a Ctrl-Break taken releases it).
void ConsoleHoldCursor();
void ConsoleReleaseCursor();
void ConsolePutChar(uint8_t ch);
void ConsolePutCharUnchecked(uint8_t ch);
// Draws each byte as its glyph in LocalAttr, wrapping and scrolling as
// ConsolePutChar does; none of them may be BEL, BS, CR or LF. The
// VideoTextReadAhead - 1 bytes behind the last of them may be read too
// (platform/video.h).
void ConsolePutGlyphs(const uint8_t* chars, uint8_t count);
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
