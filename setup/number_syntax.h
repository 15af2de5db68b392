#pragma once
// The door's number syntax: an optional "+" or "-", then decimal digits in
// the signed 32-bit range, or "$" and hexadecimal digits whose value fits in
// 32 bits, taken as a signed 32-bit pattern. The whole text must be the number.
#include <stdint.h>

#include "base/short_string.h"

// Converts bytes [0, count) as a whole number. On failure value is 0.
bool ParseNumber(const uint8_t* chars, uint16_t count, int32_t& value);

// How many of bytes [0, count) stand before a decimal fraction: a "." that
// follows an optional sign and at least one decimal digit, with only decimal
// digits behind it. Without such a fraction, all of them.
uint16_t WholePartLength(const uint8_t* chars, uint16_t count);

// Text-to-number conversion: leading blanks (code 32 only) are skipped and
// the rest must be wholly a number; otherwise value is 0 and false is returned.
bool TextToNumber(const String& text, int32_t& value);

// The low 16 bits of a number, as a signed value.
constexpr int16_t Low16(int32_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}
