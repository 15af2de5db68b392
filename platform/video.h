#pragma once
// The 80 x 25 text-mode screen: cell memory, hardware cursor and bell.
#include <stdint.h>

#include "platform/text_screen.h"

// Cells as platform/text_screen.h lays them out.
uint16_t VideoReadCell(uint16_t index);
void VideoWriteCell(uint16_t index, uint16_t cell);
// Writes `count` cells from index `index` on: the characters `chars` in one
// attribute, or one cell `count` times; a range that leaves the screen is
// ignored. VideoWriteText may read the first VideoTextReadAhead bytes of
// `chars` however short the text is, so that a short one is stored in one
// step: the caller's buffer holds that many.
void VideoWriteText(uint16_t index, const uint8_t* chars, uint16_t count, uint8_t attribute);
void VideoFillCells(uint16_t index, uint16_t cell, uint16_t count);
// Copies `count` cells from index `from` on to index `to` on, as one block
// move (the ranges may overlap); a range that leaves the screen is ignored.
void VideoCopyCells(uint16_t from, uint16_t to, uint16_t count);

// Cursor position in 0-based screen coordinates.
void VideoSetCursor(uint8_t column, uint8_t row);
void VideoGetCursor(uint8_t& column, uint8_t& row);

// Cursor shape: start scan line in the high byte, end scan line in the low
// byte (CursorHiddenShape hides it).
uint16_t VideoGetCursorShape();
void VideoSetCursorShape(uint16_t shape);

// Whether direct writes wait for the display retrace (CGA snow avoidance).
void VideoSetRetraceWait(bool wait);

void SoundBell();
