// The terminal's character set: the bytes of each code page 437 glyph and
// the code of each typed byte, set by set.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/terminal/charset.h"
#include "platform/virtual_pc/sysop/cp437.h"

namespace {

class Charset : public ::testing::Test {
protected:
    void Select(const std::string& name)
    {
        std::string error;
        ASSERT_TRUE(CharsetSelect(name, error)) << name << ": " << error;
    }
    void TearDown() override { Select("UTF-8"); }
};

struct GlyphCase {
    const char* set;
    uint8_t code;
    std::string bytes;
};

TEST_F(Charset, ShowsEachGlyphAsTheSetsOwnCharacterOrItsPlainStandIn)
{
    const std::vector<GlyphCase> cases = {
        {"UTF-8", 0x82, "\u00E9"},          {"UTF-8", 0xC4, "\u2500"},          {"UTF-8", 0xFE, "\u25A0"},
        {"UTF-8", 0x01, "\u263A"},          {"ISO-8859-1", 0x82, "\xE9"},       {"ISO-8859-1", 0x90, "\xC9"},
        {"ISO-8859-1", 0x9C, "\xA3"},       {"ISO-8859-1", 0xC4, "-"},          {"ISO-8859-1", 0xB3, "|"},
        {"ISO-8859-1", 0xDA, "+"},          {"ISO-8859-1", 0xCD, "-"},          {"ISO-8859-1", 0xBA, "|"},
        {"ISO-8859-1", 0xB0, "#"},          {"ISO-8859-1", 0xDB, "#"},          {"ISO-8859-1", 0xFE, "*"},
        {"ISO-8859-1", 0xFF, "\xA0"},       {"ISO-8859-1", 0x41, "A"},          {"ISO-8859-1", 0x00, " "},
        {"ISO-8859-15", 0x82, "\xE9"},      {"ISO-8859-15", 0xC4, "-"},         {"KOI8-R", 0xC4, "\x80"},
        {"KOI8-R", 0x82, "e"},              {"KOI8-R", 0xB0, "\x90"},           {"CP437", 0xC4, "\xC4"},
        {"CP437", 0x82, "\x82"},            {"CP437", 0x01, "o"},               {"CP850", 0xC4, "\xC4"},
        {"CP850", 0x82, "\x82"},            {"ANSI_X3.4-1968", 0x82, "e"},      {"ANSI_X3.4-1968", 0xC9, "+"},
        {"ANSI_X3.4-1968", 0x1B, "<"},      {"ANSI_X3.4-1968", 0x7F, "^"},
    };
    for (const GlyphCase& c : cases) {
        Select(c.set);
        EXPECT_EQ(CharsetGlyph(c.code), c.bytes) << c.set << " code " << int(c.code);
    }
}

TEST_F(Charset, NeverGivesAControlByteInAnEightBitSet)
{
    for (const char* set : {"ISO-8859-1", "ISO-8859-15", "KOI8-R", "CP437", "CP850", "ANSI_X3.4-1968"}) {
        Select(set);
        for (int code = 0; code < 256; ++code) {
            const std::string& bytes = CharsetGlyph(static_cast<uint8_t>(code));
            ASSERT_EQ(bytes.size(), 1u) << set << " code " << code;
            const uint8_t byte = static_cast<uint8_t>(bytes[0]);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << set << " code " << code;
            // A Latin set's 80h to 9Fh are its C1 controls.
            if (std::string(set).rfind("ISO-8859", 0) == 0) {
                EXPECT_FALSE(byte >= 0x80 && byte < 0xA0) << set << " code " << code;
            }
        }
    }
}

TEST_F(Charset, TakesTypedBytesAsTheirCodePage437Codes)
{
    struct KeyCase {
        const char* set;
        uint8_t byte;
        int code;
    };
    const std::vector<KeyCase> cases = {
        {"ISO-8859-1", 0xE9, 0x82}, {"ISO-8859-1", 0xC9, 0x90}, {"ISO-8859-1", 0xA3, 0x9C},
        {"ISO-8859-1", 0xFE, -1},   {"ISO-8859-15", 0xA4, -1},  {"KOI8-R", 0x80, 0xC4},
        {"KOI8-R", 0xC1, -1},       {"CP437", 0x90, 0x90},      {"CP850", 0x82, 0x82},
        {"ISO-8859-1", 'a', 'a'},
    };
    for (const KeyCase& c : cases) {
        Select(c.set);
        EXPECT_EQ(CharsetKeyCode(c.byte), c.code) << c.set << " byte " << int(c.byte);
    }
}

TEST_F(Charset, KnowsUtf8ByItsUsualNamesAndRefusesAnUnknownSet)
{
    for (const char* name : {"UTF-8", "utf8", "UTF8", "utf-8"}) {
        Select(name);
        EXPECT_TRUE(CharsetIsUtf8()) << name;
    }
    std::string error;
    EXPECT_FALSE(CharsetSelect("NO-SUCH-SET", error));
    EXPECT_NE(error.find("\"NO-SUCH-SET\""), std::string::npos) << error;
    EXPECT_FALSE(CharsetIsUtf8());
    EXPECT_EQ(CharsetGlyph(0xC4), "-") << "plain characters after a refusal";
}

} // namespace
