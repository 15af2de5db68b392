#pragma once
// The PC's sixteen text colours as a terminal shows them: their own RGB
// values for a terminal of 24-bit colour, the nearest of the 256-colour
// palette's fixed colours, or the ANSI colour of the same name.
#include <cstdint>

struct Rgb {
    uint8_t red, green, blue;
};

constexpr uint8_t PcColourCount = 16;

// The PC's colours, 0 to 15 (brown at #AA5500, not dark yellow).
Rgb PcColourRgb(uint8_t colour);
// The nearest of colours 16 to 255 of the 256-colour palette (the 6 x 6 x 6
// cube and the grey ramp, whose values every such terminal shares; 0 to 15
// are each terminal's own).
uint8_t PcColourNearest256(uint8_t colour);
// The ANSI colour of the same name: 0 to 7, and 8 to 15 for the bright ones
// (SGR 90 to 97 on a terminal of 16 colours).
uint8_t PcColourAnsi(uint8_t colour);
