#include "setup/number_syntax.h"

namespace {

constexpr uint32_t PositiveLimit = 2147483647u;
constexpr uint32_t NegativeLimit = 2147483648u;

bool HexDigitValue(uint8_t ch, uint8_t& digit)
{
    if (ch >= '0' && ch <= '9') {
        digit = static_cast<uint8_t>(ch - '0');
        return true;
    }
    if (ch >= 'A' && ch <= 'F') {
        digit = static_cast<uint8_t>(ch - 'A' + 10);
        return true;
    }
    if (ch >= 'a' && ch <= 'f') {
        digit = static_cast<uint8_t>(ch - 'a' + 10);
        return true;
    }
    return false;
}

bool IsDecimalDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

} // namespace

bool ParseNumber(const uint8_t* chars, uint16_t count, int32_t& value)
{
    value = 0;
    uint16_t pos = 0;
    bool negative = false;
    if (pos < count && (chars[pos] == '+' || chars[pos] == '-')) {
        negative = chars[pos] == '-';
        ++pos;
    }
    if (pos >= count)
        return false;

    uint32_t magnitude = 0;
    if (chars[pos] == '$') {
        ++pos;
        if (pos >= count)
            return false;
        for (; pos < count; ++pos) {
            uint8_t digit;
            if (!HexDigitValue(chars[pos], digit))
                return false;
            if (magnitude > 0x0FFFFFFFu)
                return false;
            magnitude = (magnitude << 4) | digit;
        }
        // A hexadecimal number is a 32-bit pattern; its sign comes from the
        // pattern, and a leading "-" negates that pattern.
        value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
        return true;
    }

    const uint32_t limit = negative ? NegativeLimit : PositiveLimit;
    for (; pos < count; ++pos) {
        const uint8_t ch = chars[pos];
        if (ch < '0' || ch > '9')
            return false;
        const uint32_t digit = static_cast<uint32_t>(ch - '0');
        if (magnitude > (limit - digit) / 10u)
            return false;
        magnitude = magnitude * 10u + digit;
    }
    value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
    return true;
}

uint16_t WholePartLength(const uint8_t* chars, uint16_t count)
{
    uint16_t point = 0;
    if (point < count && (chars[point] == '+' || chars[point] == '-'))
        ++point;
    const uint16_t digitsStart = point;
    while (point < count && IsDecimalDigit(chars[point]))
        ++point;
    if (point == digitsStart || point >= count || chars[point] != '.')
        return count;
    for (uint16_t i = static_cast<uint16_t>(point + 1); i < count; ++i)
        if (!IsDecimalDigit(chars[i]))
            return count;
    return point;
}

bool TextToNumber(const String& text, int32_t& value)
{
    uint8_t start = 0;
    while (start < text.length && text.chars[start] == ' ')
        ++start;
    return ParseNumber(text.chars + start, static_cast<uint16_t>(text.length - start), value);
}
