/*
 * Keeps a text in one fixed 256-byte value, with no heap storage. The length alone says which
 * characters count; shortening a text leaves old bytes behind it. The longer appends go through
 * the single-character one, which holds the limit by dropping what no longer fits.
 */
#pragma once
// The door's string: a length byte followed by at most 255 characters of
// code page 437. Every operation that would make a string longer keeps its
// first 255 characters.
#include <stdint.h>

constexpr uint8_t StringCapacity = 255;

struct String {
    uint8_t length = 0;
    uint8_t chars[StringCapacity] = {};

    static constexpr String From(const char* literal)
    {
        String text;
        text.Append(literal);
        return text;
    }

    constexpr bool Empty() const { return length == 0; }
    constexpr uint8_t operator[](uint8_t index) const { return chars[index]; }
    // An empty text gives 0, the same as a stored zero byte would.
    constexpr uint8_t Last() const { return length == 0 ? 0 : chars[length - 1]; }

    constexpr void Clear() { length = 0; }

    constexpr void Append(uint8_t ch)
    {
        if (length < StringCapacity)
            chars[length++] = ch;
    }

    constexpr void Append(const String& other)
    {
        for (uint8_t i = 0; i < other.length; ++i)
            Append(other.chars[i]);
    }

    constexpr void Append(const char* literal)
    {
        while (*literal != '\0')
            Append(static_cast<uint8_t>(*literal++));
    }

    constexpr void Append(const uint8_t* bytes, uint16_t count)
    {
        for (uint16_t i = 0; i < count; ++i)
            Append(bytes[i]);
    }

    // Removes the first `count` characters (all of them when count >= length).
    constexpr void RemoveFront(uint8_t count)
    {
        if (count >= length) {
            length = 0;
            return;
        }
        // Runs upward so that each character is read before its place is overwritten: with count
        // 2, "ABCDE" becomes "CDE".
        for (uint8_t i = count; i < length; ++i)
            chars[i - count] = chars[i];
        length = static_cast<uint8_t>(length - count);
    }

    // Compares only the counted characters, since bytes past the length may differ between equal
    // texts.
    constexpr bool operator==(const String& other) const
    {
        if (length != other.length)
            return false;
        for (uint8_t i = 0; i < length; ++i)
            if (chars[i] != other.chars[i])
                return false;
        return true;
    }

    constexpr bool Equals(const char* literal) const
    {
        uint16_t i = 0;
        for (; literal[i] != '\0'; ++i)
            if (i >= length || chars[i] != static_cast<uint8_t>(literal[i]))
                return false;
        // Turns down a literal that is only the start of the text: for "AB" against the text
        // "ABC", i stops at 2 and the length is 3.
        return i == length;
    }
};
