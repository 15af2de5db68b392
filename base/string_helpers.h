#pragma once
// What every layer does with a String: case, blanks, digits and numbers.
#include <stdint.h>

#include "base/short_string.h"

// The text with a to z made A to Z; other characters (also the code page 437
// letters above 127) stay as they are.
String UpperCase(const String& text);
// The text with A to Z made a to z, in the same way.
String LowerCase(const String& text);
// Removes the blanks at both ends.
void TrimSpaces(String& text);
constexpr bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }
// Takes the leading decimal digits off the text (modulo 65536).
uint16_t TakeNumber(String& text);
// The decimal digits from `at` on as a number (modulo 65536), leaving the
// text as it is; `at` moves past them.
constexpr uint16_t ReadNumber(const String& text, uint8_t& at)
{
    uint16_t number = 0;
    for (; at < text.length && IsDigit(text[at]); ++at)
        number = static_cast<uint16_t>(number * 10u + (text[at] - '0'));
    return number;
}
// Decimal text of a signed 32-bit number: a minus sign when negative, no
// leading zeros or blanks.
void AppendDecimal(String& text, int32_t value);
