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
bool IsDigit(uint8_t ch);
// Takes the leading decimal digits off the text (modulo 65536).
uint16_t TakeNumber(String& text);
// Decimal text of a signed 32-bit number: a minus sign when negative, no
// leading zeros or blanks.
void AppendDecimal(String& text, int32_t value);
