#include "platform/posix/terminal/charset.h"

#include <array>
#include <iconv.h>
#include <langinfo.h>

#include "platform/virtual_pc/sysop/cp437.h"

namespace {

constexpr int CodeCount = 256;
constexpr int FirstHighByte = 0x80;
constexpr uint8_t FirstPrintable = 0x20;
constexpr uint8_t Del = 0x7F;
constexpr char NoSet[] = "ANSI_X3.4-1968";

struct Charset {
    std::string name = NoSet;
    bool utf8 = false;
    // The tables are filled at their first use: a run that shows no screen
    // and copies no message needs none of them, and its caller's first byte
    // does not wait for them.
    bool built = false;
    std::array<std::string, CodeCount> glyphs{};
    std::array<int16_t, CodeCount> keys{};
};

Charset charset;
bool selected = false;
// Until a set is chosen: UTF-8.
constexpr char DefaultSet[] = "UTF-8";

std::string Utf8(char32_t codePoint)
{
    std::string text;
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    return text;
}

// "UTF-8", "utf8" and "UTF_8" are one set.
bool NamesUtf8(const std::string& name)
{
    std::string folded;
    for (char c : name)
        if (c != '-' && c != '_')
            folded.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    return folded == "UTF8";
}

// One conversion of `in` by `convert`; false when any of it has no form there.
bool Convert(iconv_t convert, const std::string& in, std::string& out)
{
    iconv(convert, nullptr, nullptr, nullptr, nullptr);
    std::array<char, 16> buffer{};
    char* inPointer = const_cast<char*>(in.data());
    char* outPointer = buffer.data();
    size_t inLeft = in.size(), outLeft = buffer.size();
    if (iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return false;
    out.assign(buffer.data(), buffer.size() - outLeft);
    return true;
}

bool Printable(const std::string& bytes)
{
    if (bytes.size() != 1)
        return false;
    const uint8_t byte = static_cast<uint8_t>(bytes[0]);
    return byte >= FirstPrintable && byte != Del;
}

void BuildUtf8()
{
    for (int code = 0; code < CodeCount; ++code)
        charset.glyphs[code] = Utf8(Cp437Glyph(static_cast<uint8_t>(code)));
}

// An 8-bit set: each glyph's own character where the set has a printable
// one, else the plain one; each typed byte back through Unicode.
void BuildEightBit(iconv_t toSet, iconv_t fromSet)
{
    for (int code = 0; code < CodeCount; ++code) {
        std::string bytes;
        if (!Convert(toSet, Utf8(Cp437Glyph(static_cast<uint8_t>(code))), bytes) || !Printable(bytes))
            bytes = std::string(1, Cp437PlainGlyph(static_cast<uint8_t>(code)));
        charset.glyphs[code] = bytes;
    }
    for (int byte = FirstHighByte; byte < CodeCount; ++byte) {
        charset.keys[byte] = -1;
        std::string text;
        if (!Convert(fromSet, std::string(1, static_cast<char>(byte)), text) || text.empty())
            continue;
        // Back from UTF-8 to one code point.
        const uint8_t lead = static_cast<uint8_t>(text[0]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (length != text.size())
            continue;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            point = point << 6 | (static_cast<uint8_t>(text[k]) & 0x3F);
        charset.keys[byte] = static_cast<int16_t>(Cp437FromUnicode(point));
    }
}

} // namespace

bool CharsetSelect(const std::string& name, std::string& error)
{
    Charset chosen;
    const char* locale = nl_langinfo(CODESET);
    chosen.name = !name.empty() ? name : (locale != nullptr && *locale != '\0' ? locale : NoSet);
    chosen.utf8 = NamesUtf8(chosen.name);
    charset = chosen;
    selected = true;
    // The locale's own set is one its C library converts: it is not looked
    // up before the caller's first byte but when the tables are first built,
    // which take the plain set should iconv not know it after all.
    if (charset.utf8 || name.empty())
        return true;
    const iconv_t toSet = iconv_open(charset.name.c_str(), "UTF-8");
    const iconv_t fromSet = iconv_open("UTF-8", charset.name.c_str());
    const bool known = toSet != reinterpret_cast<iconv_t>(-1) && fromSet != reinterpret_cast<iconv_t>(-1);
    if (toSet != reinterpret_cast<iconv_t>(-1))
        iconv_close(toSet);
    if (fromSet != reinterpret_cast<iconv_t>(-1))
        iconv_close(fromSet);
    if (known)
        return true;
    error = "iconv knows no character set \"" + charset.name + "\"";
    std::string ignored;
    CharsetSelect(NoSet, ignored);
    return false;
}

namespace {

const Charset& Current()
{
    if (!selected) {
        std::string ignored;
        CharsetSelect(DefaultSet, ignored);
    }
    return charset;
}

// The chosen set (iconv knew it when it was chosen) with its tables.
const Charset& CurrentWithTables()
{
    Current();
    if (charset.built)
        return charset;
    charset.built = true;
    if (charset.utf8) {
        BuildUtf8();
        return charset;
    }
    const iconv_t toSet = iconv_open(charset.name.c_str(), "UTF-8");
    const iconv_t fromSet = iconv_open("UTF-8", charset.name.c_str());
    const bool known = toSet != reinterpret_cast<iconv_t>(-1) && fromSet != reinterpret_cast<iconv_t>(-1);
    if (known)
        BuildEightBit(toSet, fromSet);
    if (toSet != reinterpret_cast<iconv_t>(-1))
        iconv_close(toSet);
    if (fromSet != reinterpret_cast<iconv_t>(-1))
        iconv_close(fromSet);
    if (known || charset.name == NoSet)
        return charset;
    std::string ignored;
    CharsetSelect(NoSet, ignored);
    return CurrentWithTables();
}

} // namespace

const std::string& CharsetName() { return Current().name; }

bool CharsetIsUtf8() { return Current().utf8; }

const std::string& CharsetGlyph(uint8_t code) { return CurrentWithTables().glyphs[code]; }

int CharsetKeyCode(uint8_t byte) { return byte < FirstHighByte ? byte : CurrentWithTables().keys[byte]; }
