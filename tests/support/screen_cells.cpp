#include "tests/support/screen_cells.h"

#include "platform/posix/life/test_hooks.h"

uint16_t CellAt(int column, int row) { return VideoMemoryState().cells[(row - 1) * ScreenColumns + column - 1]; }

uint8_t CharAt(int column, int row) { return CellCharacter(CellAt(column, row)); }

uint8_t AttrAt(int column, int row) { return CellAttribute(CellAt(column, row)); }

std::string RowText(int row)
{
    std::string text;
    for (int column = 1; column <= ScreenColumns; ++column)
        text.push_back(static_cast<char>(CharAt(column, row)));
    return text;
}

std::string TrimmedRowText(int row)
{
    const std::string text = RowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}
