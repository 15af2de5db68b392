#pragma once
// The PC's text attribute, one byte a screen cell: the foreground colour in
// bits 0 to 2 with the bright bit 3 beside it, the background colour in bits
// 4 to 6, the blink bit 7. The core's console and ANSI writer use it, and so
// does the host's view of the text screen.
#include <stdint.h>

namespace TextAttribute {
constexpr uint8_t ForegroundBits = 0x07;
constexpr uint8_t BrightBit = 0x08;
// The foreground colour with its bright bit: 16 colours.
constexpr uint8_t ForegroundBrightBits = ForegroundBits | BrightBit;
constexpr uint8_t BackgroundBits = 0x70;
constexpr uint8_t BlinkBit = 0x80;
constexpr uint8_t BackgroundShift = 4;
} // namespace TextAttribute

// The PC's colour numbers (8 to 15 are the bright ones).
namespace Colour {
constexpr int16_t Black = 0;
constexpr int16_t LightGrey = 7;
constexpr int16_t LightGreen = 10;
constexpr int16_t White = 15;
} // namespace Colour

// The attribute of two colour numbers, and back: the foreground with its
// bright bit (0 to 15), the background with the blink bit as 8 to 15.
constexpr uint8_t MakeAttribute(int16_t foreground, int16_t background)
{
    return static_cast<uint8_t>(foreground | background << TextAttribute::BackgroundShift);
}
constexpr int16_t AttributeForeground(uint8_t attribute) { return attribute & TextAttribute::ForegroundBrightBits; }
constexpr int16_t AttributeBackground(uint8_t attribute) { return attribute >> TextAttribute::BackgroundShift; }

// Light grey on black: the screen as DOS leaves it.
constexpr uint8_t PlainAttr = MakeAttribute(Colour::LightGrey, Colour::Black);
// Black on light grey: the status rows.
constexpr uint8_t StatusAttr = MakeAttribute(Colour::Black, Colour::LightGrey);

// ANSI numbers the eight colours (30 + n foreground, 40 + n background) in
// another order than the PC: blue and red, cyan and brown change places.
// Swapping pairs is its own inverse, so one table maps either way.
constexpr uint8_t ColourCount = 8;
constexpr uint8_t AnsiColourOrder[ColourCount] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr bool AnsiColourOrderIsItsOwnInverse()
{
    for (uint8_t i = 0; i < ColourCount; ++i)
        if (AnsiColourOrder[AnsiColourOrder[i]] != i)
            return false;
    return true;
}
static_assert(AnsiColourOrderIsItsOwnInverse());

// SGR codes: 0 plain (light grey on black), 1 bright, 5 blink; 30 + n sets
// the foreground to ANSI colour n, 40 + n the background.
constexpr uint16_t AnsiResetCode = 0;
constexpr uint16_t AnsiBrightCode = 1;
constexpr uint16_t AnsiBlinkCode = 5;
constexpr uint16_t AnsiForegroundCode = 30;
constexpr uint16_t AnsiBackgroundCode = 40;
