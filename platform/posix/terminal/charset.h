#pragma once
// The sysop's terminal's character set: the bytes that show each code page
// 437 glyph, and the code page 437 code of each byte the terminal types.
// UTF-8 shows every glyph; an 8-bit set shows a glyph as its own character
// where it has one and as the plain one of cp437.h where it has not.
#include <cstdint>
#include <string>

// The character set named by `name` (as iconv names it), or the locale's
// when `name` is empty (setlocale has run); UTF-8 until one is chosen. False, with `error` set, when
// iconv knows no set of that name; the locale's own set is looked up only when its tables are first
// built, and the plain set is taken should iconv not know it.
bool CharsetSelect(const std::string& name, std::string& error);
// The set's name as chosen.
const std::string& CharsetName();
bool CharsetIsUtf8();
// The bytes that show the glyph of `code`; never a control byte.
const std::string& CharsetGlyph(uint8_t code);
// In an 8-bit set: the code page 437 code of a typed byte from 128 up, or
// -1 when code page 437 has no glyph for its character.
int CharsetKeyCode(uint8_t byte);
