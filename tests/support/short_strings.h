#pragma once
// The door's String and the tests' std::string, byte for byte.
#include <string>

#include "base/short_string.h"

// The bytes as a String; past 255 of them the String keeps the first 255.
String AsString(const std::string& bytes);
std::string AsStd(const String& text);
