/*
 * Feeds terminal bytes to a KeyDecoder and compares the PC key codes it writes out. Feed takes one
 * byte and returns how many codes it wrote, often none, while Pending tells that a sequence or
 * character is still open. End stands for the terminal going quiet and settles what is open.
 * Tables run through Decode, which joins these calls, and two tests drive a decoder by hand to see
 * its state between bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/virtual_pc/sysop/key_decoder.h"

namespace {

using Codes = std::vector<uint8_t>;

// What the decoder gives for `input` fed byte by byte, then (when `ended`)
// after the terminal has gone quiet.
Codes Decode(const std::string& input, bool ended = true, KeyDecoder::EightBitKey eightBit = nullptr)
{
    // A new decoder for each call, so a case that ends in the middle of a sequence cannot change
    // the next one.
    KeyDecoder decoder;
    decoder.UseEightBitSet(eightBit);
    Codes codes;
    uint8_t out[KeyDecoder::MaxCodes];
    for (char byte : input) {
        // Each call writes from the start of out again, so its codes are copied before the next
        // byte is fed.
        const std::size_t count = decoder.Feed(static_cast<uint8_t>(byte), out);
        codes.insert(codes.end(), out, out + count);
    }
    if (ended) {
        // An Esc still held comes out here as 27, while a held "\x1b[1;5" gives no codes.
        const std::size_t count = decoder.End(out);
        codes.insert(codes.end(), out, out + count);
    }
    return codes;
}

// An extended key is two codes, a 0 and then the key's own number, so Up is {0, 0x48}. The 0 tells
// it from a character with the same value, here 'H'.
Codes Scan(uint8_t code) { return {0, code}; }

struct KeyCase {
    const char* name;
    // A std::string and not a char pointer, because the Ctrl-@ input holds a zero byte and needs
    // its length given.
    std::string input;
    Codes codes;
};

TEST(KeyDecoder, GivesThePcKeyForWhatTheTerminalSends)
{
    // The number after the semicolon is 1 plus the modifier bits Shift 1, Alt 2, Ctrl 4 and Meta
    // 8. So "\x1b[1;5D" is Ctrl-Left, and 7 is Ctrl with Alt, which gives the Ctrl code. Some
    // literals are split, as in "\xac" "b", because a hex escape would otherwise take the
    // following letter as another digit.
    const std::vector<KeyCase> cases = {
        {"plain text", "JOHN smith 1!", Codes{'J', 'O', 'H', 'N', ' ', 's', 'm', 'i', 't', 'h', ' ', '1', '!'}},
        {"Enter", "\r", {13}},
        {"Backspace as DEL", "\x7f", {8}},
        {"Backspace as BS", "\x08", {8}},
        {"Ctrl-A", "\x01", {1}},
        {"Ctrl-@ is the PC's extended key 3", std::string("\0", 1), Scan(0x03)},
        {"Esc then Ctrl-@", std::string("\x1b\0", 2), Scan(0x03)},
        {"Up", "\x1b[A", Scan(0x48)},
        {"Down", "\x1b[B", Scan(0x50)},
        {"Right", "\x1b[C", Scan(0x4D)},
        {"Left", "\x1b[D", Scan(0x4B)},
        {"Left in application mode", "\x1bOD", Scan(0x4B)},
        {"Home", "\x1b[H", Scan(0x47)},
        {"Home in application mode", "\x1bOH", Scan(0x47)},
        {"Home as VT220", "\x1b[1~", Scan(0x47)},
        {"Home as rxvt", "\x1b[7~", Scan(0x47)},
        {"End", "\x1b[F", Scan(0x4F)},
        {"End as VT220", "\x1b[4~", Scan(0x4F)},
        {"Insert", "\x1b[2~", Scan(0x52)},
        {"Delete", "\x1b[3~", Scan(0x53)},
        {"Page Up", "\x1b[5~", Scan(0x49)},
        {"Page Down", "\x1b[6~", Scan(0x51)},
        {"F1", "\x1bOP", Scan(0x3B)},
        {"F4", "\x1bOS", Scan(0x3E)},
        {"F1 as old xterm", "\x1b[11~", Scan(0x3B)},
        {"F1 on the Linux console", "\x1b[[A", Scan(0x3B)},
        {"F5", "\x1b[15~", Scan(0x3F)},
        {"F6", "\x1b[17~", Scan(0x40)},
        {"F10", "\x1b[21~", Scan(0x44)},
        {"F11", "\x1b[23~", Scan(0x85)},
        {"F12", "\x1b[24~", Scan(0x86)},
        {"Shift-F1", "\x1b[1;2P", Scan(0x54)},
        {"Shift-F1 in the SS3 form", "\x1bO2P", Scan(0x54)},
        {"Ctrl-F5", "\x1b[15;5~", Scan(0x62)},
        {"Alt-F12", "\x1b[24;3~", Scan(0x8C)},
        {"Shift-F12", "\x1b[24;2~", Scan(0x88)},
        {"Ctrl-Left", "\x1b[1;5D", Scan(0x73)},
        {"Ctrl-Right", "\x1b[1;5C", Scan(0x74)},
        {"Alt-Up", "\x1b[1;3A", Scan(0x98)},
        {"Meta-Down is Alt", "\x1b[1;9B", Scan(0xA0)},
        {"Ctrl-Alt-Home is Ctrl", "\x1b[1;7H", Scan(0x77)},
        {"Shift-Left is Left", "\x1b[1;2D", Scan(0x4B)},
        {"Ctrl-Delete", "\x1b[3;5~", Scan(0x93)},
        {"Alt-Insert", "\x1b[2;3~", Scan(0xA2)},
        {"Ctrl-Page Down", "\x1b[6;5~", Scan(0x76)},
        {"Shift-Tab", "\x1b[Z", Scan(0x0F)},
        {"keypad 7 in application mode", "\x1bOw", {'7'}},
        {"keypad Enter in application mode", "\x1bOM", {13}},
        {"a key between characters", "A\x1b[DB", Codes{'A', 0, 0x4B, 'B'}},
        {"E acute in UTF-8", "\xc3\x89", {144}},
        {"JOSE with E acute", "JOS\xc3\x89", Codes{'J', 'O', 'S', 144}},
        {"u umlaut", "\xc3\xbc", {0x81}},
        {"pound sign", "\xc2\xa3", {0x9C}},
        {"no-break space", "\xc2\xa0", {0xFF}},
        {"box drawing in three bytes", "\xe2\x95\x94", {0xC9}},
        {"full block", "\xe2\x96\x88", {0xDB}},
        {"Greek alpha", "\xce\xb1", {0xE0}},
        {"euro sign: no glyph, dropped", "a\xe2\x82\xac" "b", Codes{'a', 'b'}},
        {"emoji: no glyph, dropped", "\xf0\x9f\x98\x80", {}},
        {"lone Esc", "\x1b", {27}},
        {"two Escs", "\x1b\x1b", {27, 27}},
        {"Esc then Enter", "\x1b\r", {27, 13}},
        {"Alt-x gives nothing", "\x1bx", {}},
        {"unfinished sequence at the end", "\x1b[1;5", {}},
        {"unfinished SS3 at the end", "\x1bO", {}},
        {"unknown final", "\x1b[5q", {}},
        {"unknown number", "\x1b[99~", {}},
        {"private marker", "\x1b[?25h", {}},
        {"bracketed paste mark", "\x1b[200~x\x1b[201~", {'x'}},
        {"intermediate byte", "\x1b[1 q", {}},
        {"too many parameters", "\x1b[1;5;5D", {}},
        {"a huge number", "\x1b[99999999~", {}},
        {"letter key with a number", "\x1b[3D", {}},
        {"Enter breaks a sequence", "\x1b[1\r", {13}},
        {"Esc restarts a sequence", "\x1b[1\x1b[D", Scan(0x4B)},
        {"stray continuation byte", "\x89" "a", {'a'}},
        {"lead without continuation", "\xc3" "a", {'a'}},
        {"lead cut by Esc", "\xc3\x1b[D", Scan(0x4B)},
        {"unfinished UTF-8 at the end", "ab\xe2\x95", Codes{'a', 'b'}},
        {"overlong slash", "\xc0\xaf", {}},
        {"overlong three-byte", "\xe0\x80\xaf", {}},
        {"surrogate", "\xed\xa0\x80", {}},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", {}},
        {"lead F5", "\xf5\x80\x80\x80", {}},
        {"lone FF", "\xff", {}},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(Decode(c.input), c.codes) << c.name;
}

TEST(KeyDecoder, HoldsAnUnfinishedSequenceUntilItsRestComes)
{
    KeyDecoder decoder;
    uint8_t out[KeyDecoder::MaxCodes];
    // All five bytes must give nothing and leave the decoder pending, since the final letter
    // decides which key this is.
    for (char byte : std::string("\x1b[1;5")) {
        EXPECT_EQ(decoder.Feed(static_cast<uint8_t>(byte), out), 0u);
        EXPECT_TRUE(decoder.Pending());
    }
    // ASSERT, because the next line reads two codes from out and they are there just when the
    // count is 2.
    ASSERT_EQ(decoder.Feed('D', out), 2u);
    EXPECT_EQ(Codes(out, out + 2), Scan(0x73));
    EXPECT_FALSE(decoder.Pending());
    // The same holding applies to UTF-8: C3h leads a two-byte character, and 89h completes it to
    // U+00C9, which is 144 in code page 437.
    EXPECT_EQ(decoder.Feed(0xC3, out), 0u);
    EXPECT_TRUE(decoder.Pending());
    ASSERT_EQ(decoder.Feed(0x89, out), 1u);
    EXPECT_EQ(out[0], 144);
    EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoder, AQuietTerminalEndsAnEscIntoTheEscKeyAndDropsAnyOtherHalfSequence)
{
    // The rest of a sequence that comes after the quiet is text again.
    EXPECT_EQ(Decode("\x1b"), Codes{27});
    KeyDecoder decoder;
    uint8_t out[KeyDecoder::MaxCodes];
    decoder.Feed(0x1B, out);
    decoder.Feed('[', out);
    EXPECT_EQ(decoder.End(out), 0u);
    // Had the "\x1b[" outlived End, this D would give the two codes of Left. One code shows that
    // it was read as a plain letter.
    ASSERT_EQ(decoder.Feed('D', out), 1u);
    EXPECT_EQ(out[0], 'D');
    // E2h leads a three-byte character, so End has something to drop here, and the second End
    // finds nothing open and gives no codes.
    decoder.Feed(0xE2, out);
    EXPECT_EQ(decoder.End(out), 0u);
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(decoder.End(out), 0u);
}

// A stand-in for an 8-bit set: E9h is code page 437's 130 (e acute), FEh
// has no glyph there.
int LatinKey(uint8_t byte) { return byte == 0xE9 ? 0x82 : -1; }

TEST(KeyDecoder, TakesAnEightBitSetsBytesAsItsCharactersAndKeepsTheKeySequences)
{
    // LatinKey returns -1 for 'a' and 'b' too, yet they come through, so the set does not decide
    // ASCII. C3h and 89h are looked up one at a time and neither has a key, where UTF-8 would have
    // made them 144.
    const std::vector<KeyCase> cases = {
        {"a letter of the set", "\xE9", {0x82}},
        {"a character code page 437 lacks", "\xFE", {}},
        {"what would lead UTF-8 is one character", "\xC3\x89", {}},
        {"ASCII as it is", "ab", {'a', 'b'}},
        {"a cursor key", "\x1B[A", Scan(0x48)},
        {"between keys", "\x1B[A\xE9\x1B[B", {0, 0x48, 0x82, 0, 0x50}},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(Decode(c.input, true, LatinKey), c.codes) << c.name;
}

} // namespace
