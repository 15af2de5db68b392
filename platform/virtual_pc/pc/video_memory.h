#pragma once
// The text-mode cell memory of the virtual PC and its cursor: what the core
// writes through platform/video.h, what the terminal view draws and the
// screen dump writes out.
#include <cstdint>

#include "platform/text_screen.h"

struct VideoState {
    uint16_t cells[ScreenCells];
    uint8_t cursorColumn;
    uint8_t cursorRow;
    uint16_t cursorShape;
};

const VideoState& VideoMemoryState();
// A blank screen (blanks in attribute 7), cursor top-left.
void VideoMemoryReset();
// Whether anything changed since the last call.
bool VideoMemoryTakeChange();

// The operations of platform/video.h on this memory.
uint16_t VideoMemoryReadCell(uint16_t index);
void VideoMemoryWriteCell(uint16_t index, uint16_t cell);
void VideoMemoryWriteText(uint16_t index, const uint8_t* chars, uint16_t count, uint8_t attribute);
void VideoMemoryFillCells(uint16_t index, uint16_t cell, uint16_t count);
void VideoMemoryCopyCells(uint16_t from, uint16_t to, uint16_t count);
void VideoMemorySetCursor(uint8_t column, uint8_t row);
void VideoMemorySetCursorShape(uint16_t shape);

// Writes the 4000-byte image (character, attribute pairs) to a file.
bool VideoMemoryWriteDump(const char* path);
