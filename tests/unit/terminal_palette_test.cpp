#include <gtest/gtest.h>

#include <array>

#include "platform/posix/terminal/terminal_palette.h"

namespace {

struct PaletteRow {
    uint8_t pc;
    Rgb rgb;
    uint8_t nearest256;
    uint8_t ansi;
};

// Each PC colour: its own value, the nearest fixed colour of the 256 (the
// cube's levels 00 5F 87 AF D7 FF, the greys 08 to EE) and its ANSI name.
constexpr std::array<PaletteRow, PcColourCount> Rows = {{
    {0, {0x00, 0x00, 0x00}, 16, 0},    // black
    {1, {0x00, 0x00, 0xAA}, 19, 4},    // blue: 0000AF
    {2, {0x00, 0xAA, 0x00}, 34, 2},    // green
    {3, {0x00, 0xAA, 0xAA}, 37, 6},    // cyan
    {4, {0xAA, 0x00, 0x00}, 124, 1},   // red
    {5, {0xAA, 0x00, 0xAA}, 127, 5},   // magenta
    {6, {0xAA, 0x55, 0x00}, 130, 3},   // brown: AF5F00, the ANSI yellow's place
    {7, {0xAA, 0xAA, 0xAA}, 248, 7},   // light grey: grey A8
    {8, {0x55, 0x55, 0x55}, 240, 8},   // dark grey: grey 58
    {9, {0x55, 0x55, 0xFF}, 63, 12},   // light blue
    {10, {0x55, 0xFF, 0x55}, 83, 10},  // light green
    {11, {0x55, 0xFF, 0xFF}, 87, 14},  // light cyan
    {12, {0xFF, 0x55, 0x55}, 203, 9},  // light red
    {13, {0xFF, 0x55, 0xFF}, 207, 13}, // light magenta
    {14, {0xFF, 0xFF, 0x55}, 227, 11}, // yellow
    {15, {0xFF, 0xFF, 0xFF}, 231, 15}, // white
}};

TEST(TerminalPalette, MapsEachPcColourToItsValueTheNearestOf256AndItsAnsiColour)
{
    for (const PaletteRow& row : Rows) {
        SCOPED_TRACE("PC colour " + std::to_string(row.pc));
        const Rgb rgb = PcColourRgb(row.pc);
        EXPECT_EQ(rgb.red, row.rgb.red);
        EXPECT_EQ(rgb.green, row.rgb.green);
        EXPECT_EQ(rgb.blue, row.rgb.blue);
        EXPECT_EQ(PcColourNearest256(row.pc), row.nearest256);
        EXPECT_EQ(PcColourAnsi(row.pc), row.ansi);
    }
}

} // namespace
