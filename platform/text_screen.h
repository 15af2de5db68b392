#pragma once
// The PC's 80 x 25 text screen as its memory holds it: one 16-bit cell for
// each place, row by row, the character in the low byte and the attribute
// in the high byte. The core's console, the DOS video memory and the host's
// model of it and view of it all read and build cells through these.
#include <stdint.h>

constexpr uint8_t ScreenColumns = 80;
constexpr uint8_t ScreenRows = 25;
constexpr uint16_t ScreenCells = ScreenColumns * ScreenRows;

constexpr uint8_t CellAttributeShift = 8;
constexpr uint16_t CellCharacterBits = 0x00FF;

constexpr uint16_t MakeCell(uint8_t character, uint8_t attribute)
{
    return static_cast<uint16_t>(attribute << CellAttributeShift | character);
}
constexpr uint8_t CellCharacter(uint16_t cell) { return static_cast<uint8_t>(cell & CellCharacterBits); }
constexpr uint8_t CellAttribute(uint16_t cell) { return static_cast<uint8_t>(cell >> CellAttributeShift); }

// How many bytes of a text the writers of a row of characters may read,
// however short the text: a short text is stored in one step of this many
// cells.
constexpr uint8_t VideoTextReadAhead = 8;

// Cursor shape: start scan line in the high byte, end scan line in the low byte.
// Bit 5 of the start scan line turns the cursor off: the shape of a hidden cursor.
constexpr uint16_t CursorHiddenShape = 0x2000;
