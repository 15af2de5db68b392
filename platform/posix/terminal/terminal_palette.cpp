/*
 * Turns a PC colour number into what each kind of terminal takes. The RGB and 256-colour answers
 * both come from the one Palette table, the second by searching the fixed colours for the closest;
 * the ANSI answer only reorders the low three bits. The search is constexpr, so the assertions
 * below check it at compile time.
 */
#include "platform/posix/terminal/terminal_palette.h"

#include <array>

#include "base/text_attribute.h"

namespace {

constexpr std::array<Rgb, PcColourCount> Palette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The 256-colour palette past its first sixteen: a cube of six levels a
// primary from 16, then 24 greys from 232.
constexpr int CubeFirst = 16;
constexpr int CubeLevelCount = 6;
constexpr std::array<int, CubeLevelCount> CubeLevels = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
constexpr int GreyFirst = 232;
constexpr int GreyCount = 24;
constexpr int GreyStart = 8;
constexpr int GreyStep = 10;
constexpr int PaletteSize = 256;

constexpr Rgb Palette256(int index)
{
    // Index 232 gives grey 8 and 255 gives grey 238. Indexes below CubeFirst must not be passed.
    if (index >= GreyFirst) {
        const auto grey = static_cast<uint8_t>(GreyStart + GreyStep * (index - GreyFirst));
        return {grey, grey, grey};
    }
    const int cube = index - CubeFirst;
    // Red changes slowest: 130 is 114 into the cube, so levels 3, 1 and 0, which is #AF5F00.
    return {static_cast<uint8_t>(CubeLevels[cube / (CubeLevelCount * CubeLevelCount)]),
            static_cast<uint8_t>(CubeLevels[cube / CubeLevelCount % CubeLevelCount]),
            static_cast<uint8_t>(CubeLevels[cube % CubeLevelCount])};
}

constexpr int DistanceSquared(const Rgb& a, const Rgb& b)
{
    const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

constexpr uint8_t Nearest256(const Rgb& colour)
{
    int best = CubeFirst;
    // Being strict, the comparison keeps the lowest index on a tie.
    for (int index = CubeFirst; index < PaletteSize; ++index)
        if (DistanceSquared(Palette256(index), colour) < DistanceSquared(Palette256(best), colour))
            best = index;
    return static_cast<uint8_t>(best);
}
static_assert(GreyFirst + GreyCount == PaletteSize);
static_assert(Nearest256(Palette[6]) == 130, "brown stays brown: #AF5F00");

} // namespace

// Numbers past 15 wrap round, so the table is never overrun.
Rgb PcColourRgb(uint8_t colour) { return Palette[colour % PcColourCount]; }

uint8_t PcColourNearest256(uint8_t colour) { return Nearest256(PcColourRgb(colour)); }

uint8_t PcColourAnsi(uint8_t colour)
{
    // The bright bit is carried over unchanged: blue, 1, becomes 4, and bright blue, 9, becomes
    // 12.
    return static_cast<uint8_t>(AnsiColourOrder[colour & TextAttribute::ForegroundBits] |
                                (colour & TextAttribute::BrightBit));
}
