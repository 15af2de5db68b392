#pragma once
// The 80 x 25 text-mode screen: cell memory, hardware cursor and bell.
#include <stdint.h>

constexpr uint8_t ScreenColumns = 80;
constexpr uint8_t ScreenRows = 25;
constexpr uint16_t ScreenCells = ScreenColumns * ScreenRows;

// A cell holds the character in its low byte and the attribute in its high byte.
uint16_t VideoReadCell(uint16_t index);
void VideoWriteCell(uint16_t index, uint16_t cell);
// Copies `count` cells from index `from` on to index `to` on, as one block
// move (the ranges may overlap); a range that leaves the screen is ignored.
void VideoCopyCells(uint16_t from, uint16_t to, uint16_t count);

// Cursor position in 0-based screen coordinates.
void VideoSetCursor(uint8_t column, uint8_t row);
void VideoGetCursor(uint8_t& column, uint8_t& row);

// Cursor shape: start scan line in the high byte, end scan line in the low byte.
// Bit 5 of the start scan line turns the cursor off: the shape of a hidden cursor.
constexpr uint16_t CursorHiddenShape = 0x2000;
uint16_t VideoGetCursorShape();
void VideoSetCursorShape(uint16_t shape);

// Whether direct writes wait for the display retrace (CGA snow avoidance).
void VideoSetRetraceWait(bool wait);

void SoundBell();
