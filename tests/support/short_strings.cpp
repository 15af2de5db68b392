#include "tests/support/short_strings.h"

#include <cstdint>

String AsString(const std::string& bytes)
{
    String text;
    text.Append(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()));
    return text;
}

std::string AsStd(const String& text) { return std::string(reinterpret_cast<const char*>(text.chars), text.length); }
