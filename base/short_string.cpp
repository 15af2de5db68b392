#include "base/short_string.h"

void AppendDecimal(String& text, int32_t value)
{
    // Unsigned magnitude so that the most negative value needs no special case.
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        text.Append('-');
        magnitude = 0u - magnitude;
    }
    uint8_t digits[10];
    uint8_t count = 0;
    do {
        digits[count++] = static_cast<uint8_t>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    while (count > 0)
        text.Append(digits[--count]);
}
