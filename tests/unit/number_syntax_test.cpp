#include <gtest/gtest.h>

#include <string>

#include "base/string_helpers.h"
#include "setup/number_syntax.h"

namespace {

struct NumberCase {
    const char* text;
    bool valid;
    int32_t value;
};

const NumberCase ParseCases[] = {
    {"0", true, 0},
    {"38400", true, 38400},
    {"+15", true, 15},
    {"-5", true, -5},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, INT32_MIN},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"$9600", true, 38400},
    {"$F", true, 15},
    {"$ff", true, 255},
    {"$FFFFFFFF", true, -1},
    {"$80000000", true, INT32_MIN},
    {"$100000000", false, 0},
    {"-$10", true, -16},
    {"$", false, 0},
    {"+", false, 0},
    {"", false, 0},
    {"5x", false, 0},
    {"abc", false, 0},
    {"12.5", false, 0},
    {" 5", false, 0},
    {"5 ", false, 0},
    {"$G", false, 0},
    {"00000000000000000000000000000042", true, 42},
};

TEST(NumberSyntax, ParsesWholeTextsOnly)
{
    for (const NumberCase& c : ParseCases) {
        int32_t value = 12345;
        const std::string text = c.text;
        const bool valid =
            ParseNumber(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()), value);
        EXPECT_EQ(valid, c.valid) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

TEST(NumberSyntax, TextToNumberSkipsLeadingBlanksOnly)
{
    const NumberCase cases[] = {
        {"  3", true, 3}, {" 3 ", false, 0}, {"\t3", false, 0}, {"", false, 0}, {"   ", false, 0}, {" -$F", true, -15},
    };
    for (const NumberCase& c : cases) {
        int32_t value = 99;
        EXPECT_EQ(TextToNumber(String::From(c.text), value), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

TEST(NumberSyntax, Low16KeepsTheLowBitsAsASignedValue)
{
    EXPECT_EQ(Low16(32767), 32767);
    EXPECT_EQ(Low16(32768), -32768);
    EXPECT_EQ(Low16(65536 + 7), 7);
    EXPECT_EQ(Low16(-1), -1);
    EXPECT_EQ(Low16(-65537), -1);
}

TEST(ShortString, AppendKeepsTheFirst255Characters)
{
    String text;
    for (int i = 0; i < 300; ++i)
        text.Append(static_cast<uint8_t>('a' + i % 26));
    EXPECT_EQ(text.length, 255);
    EXPECT_EQ(text.Last(), static_cast<uint8_t>('a' + 254 % 26));

    String number;
    AppendDecimal(number, INT32_MIN);
    EXPECT_TRUE(number.Equals("-2147483648"));
    number.Clear();
    AppendDecimal(number, 0);
    EXPECT_TRUE(number.Equals("0"));
}

} // namespace
