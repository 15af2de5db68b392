#pragma once
// Code page 437 and Unicode: the PC's glyph for every character code, and
// the code of a Unicode character where code page 437 has one.
#include <cstdint>

// The Unicode character of the code's glyph; the control codes have their
// PC glyphs (1 a smiling face, 13 a note, ...).
char16_t Cp437Glyph(uint8_t code);

// The plain ASCII character closest to the code's glyph, for a terminal
// whose character set lacks the glyph: box drawing as + - |, blocks and
// shades as #, letters without their accents.
char Cp437PlainGlyph(uint8_t code);

// The code 32 to 126 or 128 to 255 whose glyph is `codePoint`; -1 when code
// page 437 has none (controls and DEL are keys, not glyphs, here).
int Cp437FromUnicode(char32_t codePoint);
