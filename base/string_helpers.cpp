/*
 * Changes case, trims blanks and turns digits into numbers and back. The case functions return a
 * changed copy; the others edit the caller's text in place.
 */
#include "base/string_helpers.h"

#include "base/control_codes.h"

namespace {

constexpr uint8_t CaseDistance = 'a' - 'A';

} // namespace

String UpperCase(const String& text)
{
    String upper = text;
    for (uint8_t i = 0; i < upper.length; ++i)
        if (upper.chars[i] >= 'a' && upper.chars[i] <= 'z')
            upper.chars[i] = static_cast<uint8_t>(upper.chars[i] - CaseDistance);
    return upper;
}

String LowerCase(const String& text)
{
    String lower = text;
    for (uint8_t i = 0; i < lower.length; ++i)
        if (lower.chars[i] >= 'A' && lower.chars[i] <= 'Z')
            lower.chars[i] = static_cast<uint8_t>(lower.chars[i] + CaseDistance);
    return lower;
}

void TrimSpaces(String& text)
{
    uint8_t leading = 0;
    while (leading < text.length && text[leading] == Blank)
        ++leading;
    text.RemoveFront(leading);
    while (!text.Empty() && text.Last() == Blank)
        --text.length;
}

// The text "12AB" gives 12 and becomes "AB"; without a leading digit the result is 0 and the text
// stays as it was.
uint16_t TakeNumber(String& text)
{
    uint8_t taken = 0;
    const uint16_t number = ReadNumber(text, taken);
    text.RemoveFront(taken);
    return number;
}

void AppendDecimal(String& text, int32_t value)
{
    // Unsigned magnitude so that the most negative value needs no special case.
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        text.Append('-');
        magnitude = 0u - magnitude;
    }
    // Ten places hold the largest magnitude, 2147483648.
    uint8_t digits[10];
    uint8_t count = 0;
    // Runs at least once so that 0 gives "0". The lowest digit comes out first: -305 stores 5, 0,
    // 3, and the loop below appends them backwards.
    do {
        digits[count++] = static_cast<uint8_t>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    while (count > 0)
        text.Append(digits[--count]);
}
