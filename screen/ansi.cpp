#include "screen/ansi.h"

#include "base/control_codes.h"
#include "base/string_helpers.h"
#include "base/text_attribute.h"
#include "screen/console.h"

constinit String EscBuffer;
constinit int16_t EscSavedColumn = 1;
constinit int16_t EscSavedRow = 1;

namespace {

constexpr uint8_t OpenBracket = '[';
// ESC "[": a sequence's parameter text starts behind them.
constexpr uint8_t IntroducerLength = 2;
constexpr uint8_t Separator = ';';
constexpr uint8_t TabWidth = 8;
constexpr uint16_t ClearWholeWindow = 2;

// The interpreter's state is the length of EscBuffer.
enum class EscState : uint8_t { Idle, Escape, Bracket, Parameters };

EscState CurrentState()
{
    switch (EscBuffer.length) {
    case 0:
        return EscState::Idle;
    case 1:
        return EscState::Escape;
    case 2:
        return EscState::Bracket;
    default:
        return EscState::Parameters;
    }
}

// Ctrl-Break is looked for once a write, at its first output (a lone
// LocalAnsiChar is a write of its own).
constinit bool breakLooked = false;

void LookForBreakOnce()
{
    if (breakLooked)
        return;
    breakLooked = true;
    ConsoleTakeBreak();
}

void Put(uint8_t ch)
{
    LookForBreakOnce();
    ConsolePutCharUnchecked(ch);
}

// A step back is the step's two's complement in 16 bits.
uint16_t Back(uint16_t step) { return static_cast<uint16_t>(0u - step); }

void PutTab()
{
    do {
        Put(Blank);
    } while ((ConsoleColumn() - 1) % TabWidth != 0);
}

void RubOut()
{
    if (ConsoleColumn() == 1)
        return;
    Put(Bs);
    Put(Blank);
    Put(Bs);
}

void StepIdle(uint8_t ch)
{
    switch (ch) {
    case Nul:
        return;
    case Bs:
    case Del:
        RubOut();
        return;
    case Tab:
        PutTab();
        return;
    case Ff:
        ConsoleClearWindow();
        return;
    case Esc:
        EscBuffer.Append(Esc);
        return;
    default:
        Put(ch);
        return;
    }
}

void StepEscape(uint8_t ch)
{
    if (ch == OpenBracket) {
        EscBuffer.Append(ch);
        return;
    }
    Put(Esc);
    if (ch == Esc)
        return;
    Put(ch);
    EscBuffer.Clear();
}

// A sequence without parameters: ESC "[" and the byte `final`.
void RunBracketSequence(uint8_t final)
{
    switch (final) {
    case 'A':
        ConsoleMoveBy(0, Back(1));
        return;
    case 'B':
        ConsoleMoveBy(0, 1);
        return;
    case 'C':
        ConsoleMoveBy(1, 0);
        return;
    case 'D':
        ConsoleMoveBy(Back(1), 0);
        return;
    case 'H':
    case 'F':
        ConsoleMoveTo(1, 1);
        return;
    case 'K':
        ConsoleClearToEol();
        return;
    case 's':
        EscSavedRow = ConsoleRow();
        EscSavedColumn = ConsoleColumn();
        return;
    case 'u':
        ConsoleMoveTo(static_cast<uint8_t>(EscSavedColumn), static_cast<uint8_t>(EscSavedRow));
        return;
    default:
        return;
    }
}

void StepBracket(uint8_t ch)
{
    if (IsDigit(ch)) {
        EscBuffer.Append(ch);
        return;
    }
    EscBuffer.Clear();
    RunBracketSequence(ch);
}

using namespace TextAttribute;


// What a colour code does to LocalAttr: the bits it keeps and the bits it
// then sets.
struct ColourChange {
    uint8_t keep;
    uint8_t set;
};

constexpr uint8_t AllBits = 0xFF;

constexpr ColourChange ChangeOf(uint16_t code)
{
    if (code == AnsiResetCode)
        return {0, PlainAttr};
    if (code == AnsiBrightCode)
        return {AllBits, BrightBit};
    if (code == AnsiBlinkCode)
        return {AllBits, BlinkBit};
    if (code >= AnsiForegroundCode && code < AnsiForegroundCode + ColourCount)
        return {static_cast<uint8_t>(~ForegroundBits), AnsiColourOrder[code - AnsiForegroundCode]};
    if (code >= AnsiBackgroundCode && code < AnsiBackgroundCode + ColourCount)
        return {static_cast<uint8_t>(~BackgroundBits),
                static_cast<uint8_t>(AnsiColourOrder[code - AnsiBackgroundCode] << BackgroundShift)};
    return {AllBits, 0};
}

// Every code from here on has no effect.
constexpr uint16_t ColourCodeLimit = AnsiBackgroundCode + ColourCount;

// The change of every code below the limit, looked up rather than decided
// code by code.
struct ColourChanges {
    ColourChange byCode[ColourCodeLimit];
};

constexpr ColourChanges MakeColourChanges()
{
    ColourChanges changes{};
    for (uint16_t code = 0; code < ColourCodeLimit; ++code)
        changes.byCode[code] = ChangeOf(code);
    return changes;
}

constexpr ColourChanges ColourChangeTable = MakeColourChanges();

void ApplyColourCode(uint16_t code)
{
    if (code >= ColourCodeLimit)
        return;
    const ColourChange change = ColourChangeTable.byCode[code];
    LocalAttr = static_cast<uint8_t>((LocalAttr & change.keep) | change.set);
}

// A sequence's parameter text, read from its front: the digits and
// separators from `at` on, up to the end of `text` or the final byte (which
// is neither).
struct ParameterReader {
    const String& text;
    uint8_t at;

    uint16_t TakeNumber() { return ReadNumber(text, at); }

    bool TakeSeparator()
    {
        if (at >= text.length || text[at] != Separator)
            return false;
        ++at;
        return true;
    }
};

// The longest colour sequence that the door builds has five fields.
constexpr uint8_t FieldsKept = 6;

// A parameter text read in one pass: its fields (separated by ";", each the
// number of its digits, an empty one 0), the first FieldsKept of them kept;
// how many there are; whether the second one has digits.
struct Fields {
    uint16_t values[FieldsKept];
    uint8_t count;
    bool secondHasDigits;
};

// Reads the fields of the parameter text from `at` on; gives where the text
// stopped (at its final byte, or at the end of `text`).
uint8_t ReadFields(const String& text, uint8_t at, Fields& fields)
{
    fields.count = 0;
    fields.secondHasDigits = false;
    ParameterReader reader{text, at};
    do {
        const uint8_t start = reader.at;
        const uint16_t number = reader.TakeNumber();
        if (fields.count < FieldsKept)
            fields.values[fields.count] = number;
        if (fields.count == 1)
            fields.secondHasDigits = reader.at != start;
        ++fields.count;
    } while (reader.TakeSeparator());
    return reader.at;
}

// Every field is a colour code, applied first to last.
void SetColours(const Fields& fields, ParameterReader parameters)
{
    if (fields.count <= FieldsKept) {
        for (uint8_t i = 0; i < fields.count; ++i)
            ApplyColourCode(fields.values[i]);
        return;
    }
    do {
        ApplyColourCode(parameters.TakeNumber());
    } while (parameters.TakeSeparator());
}

// The row is the first field; without a second one the column is 1, and a
// second one without digits moves nothing.
void MoveToRowAndColumn(const Fields& fields)
{
    const uint8_t row = static_cast<uint8_t>(fields.values[0]);
    if (fields.count == 1) {
        ConsoleMoveTo(1, row);
        return;
    }
    if (!fields.secondHasDigits)
        return;
    ConsoleMoveTo(static_cast<uint8_t>(fields.values[1]), row);
}

// `parameters` is the parameter text that `fields` were read from.
void RunSequence(uint8_t final, const Fields& fields, ParameterReader parameters)
{
    const uint16_t first = fields.values[0];
    switch (final) {
    case 'A':
        ConsoleMoveBy(0, Back(first));
        return;
    case 'B':
        ConsoleMoveBy(0, first);
        return;
    case 'C':
        ConsoleMoveBy(first, 0);
        return;
    case 'D':
        ConsoleMoveBy(Back(first), 0);
        return;
    case 'H':
    case 'F':
        MoveToRowAndColumn(fields);
        return;
    case 'J':
        if (first == ClearWholeWindow)
            ConsoleClearWindow();
        return;
    case 'm':
        SetColours(fields, parameters);
        return;
    default:
        return;
    }
}

bool IsParameterByte(uint8_t ch) { return IsDigit(ch) || ch == Separator; }

// A digit or separator is kept while the buffer has room (a longer
// parameter text keeps its first 253 bytes); any other byte ends the
// sequence.
void StepParameters(uint8_t ch)
{
    if (IsParameterByte(ch)) {
        EscBuffer.Append(ch);
        return;
    }
    Fields fields;
    ReadFields(EscBuffer, IntroducerLength, fields);
    RunSequence(ch, fields, {EscBuffer, IntroducerLength});
    EscBuffer.Clear();
}

// The bytes that the Idle state shows as glyphs: all but NUL, BEL, BS, TAB,
// LF, FF, CR, ESC and DEL.
constexpr bool ShownByIdle(uint8_t ch)
{
    switch (ch) {
    case Nul:
    case Bel:
    case Bs:
    case Tab:
    case Lf:
    case Ff:
    case Cr:
    case Esc:
    case Del:
        return false;
    default:
        return true;
    }
}

// One bit a byte value: byte ch is bit ch % 8 of bits[ch / 8].
struct ByteSet {
    static constexpr uint8_t ByteShift = 3;
    static constexpr uint8_t BitOfByte = 7;
    uint8_t bits[256 >> ByteShift];

    constexpr bool Has(uint8_t ch) const { return (bits[ch >> ByteShift] >> (ch & BitOfByte) & 1) != 0; }

    constexpr void Add(uint8_t ch)
    {
        bits[ch >> ByteShift] = static_cast<uint8_t>(bits[ch >> ByteShift] | 1 << (ch & BitOfByte));
    }
};

constexpr ByteSet MakeIdleGlyphs()
{
    ByteSet set{};
    for (uint16_t ch = 0; ch <= 0xFF; ++ch)
        if (ShownByIdle(static_cast<uint8_t>(ch)))
            set.Add(static_cast<uint8_t>(ch));
    return set;
}

constexpr ByteSet IdleGlyphs = MakeIdleGlyphs();

// Four bytes of a text looked at as one 32-bit word, the first in the low
// byte.
constexpr uint8_t WordBytes = 4;
constexpr uint8_t BitsPerByte = 8;

uint32_t WordAt(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << BitsPerByte |
           static_cast<uint32_t>(bytes[2]) << (2 * BitsPerByte) | static_cast<uint32_t>(bytes[3]) << (3 * BitsPerByte);
}

constexpr uint32_t InEveryByte(uint8_t value) { return value * 0x01010101u; }
constexpr uint32_t TopBitOfEveryByte = InEveryByte(0x80);

// The top bit of the first byte of the word that is below the blank or DEL
// is set, and none before it (a borrow may mark bytes after it, which are
// not looked at); 0 when every byte is a glyph.
uint32_t FirstMaybeControl(uint32_t word)
{
    const uint32_t belowBlank = (word - InEveryByte(Blank)) & ~word & TopBitOfEveryByte;
    const uint32_t delCleared = word ^ InEveryByte(Del);
    const uint32_t del = (delCleared - InEveryByte(1)) & ~delCleared & TopBitOfEveryByte;
    return belowBlank | del;
}

// How many bytes from `at` on the Idle state would show one by one as
// glyphs; they go to the console as one run. Where a word fits in the text
// its four bytes are looked at in one step, so that the end of a short run
// is found without a decision on each byte.
uint8_t GlyphRun(const String& text, uint8_t at)
{
    uint8_t end = at;
    while (text.length - end >= WordBytes) {
        const uint32_t marked = FirstMaybeControl(WordAt(&text.chars[end]));
        if (marked == 0) {
            end = static_cast<uint8_t>(end + WordBytes);
            continue;
        }
        end = static_cast<uint8_t>(end + __builtin_ctz(marked) / BitsPerByte);
        if (!IdleGlyphs.Has(text.chars[end]))
            return static_cast<uint8_t>(end - at);
        ++end;
    }
    while (end < text.length && IdleGlyphs.Has(text.chars[end]))
        ++end;
    return static_cast<uint8_t>(end - at);
}

uint8_t ParameterRun(const String& text, uint8_t at)
{
    uint8_t end = at;
    while (end < text.length && IsParameterByte(text.chars[end]))
        ++end;
    return static_cast<uint8_t>(end - at);
}

// A whole sequence ESC "[" ... final in the text from `at` (an ESC) on runs
// from the text, as the steps would run it from EscBuffer; gives the bytes
// taken, 0 when the text holds no whole sequence there.
uint8_t TakeSequence(const String& text, uint8_t at)
{
    if (text.length - at <= IntroducerLength || text[at + 1] != OpenBracket)
        return 0;
    const uint8_t parameters = static_cast<uint8_t>(at + IntroducerLength);
    if (!IsDigit(text[parameters])) {
        RunBracketSequence(text[parameters]);
        return IntroducerLength + 1;
    }
    Fields fields;
    const uint8_t final = ReadFields(text, parameters, fields);
    if (final >= text.length)
        return 0;
    RunSequence(text[final], fields, {text, parameters});
    return static_cast<uint8_t>(final - at + 1);
}

// Takes the bytes from `at` on that the current state would take one by one
// without a decision, as one run: glyphs or a whole sequence in the Idle
// state, the digits and separators of a sequence's parameters. Gives how
// many there were.
uint8_t TakeRun(const String& text, uint8_t at)
{
    switch (CurrentState()) {
    case EscState::Idle: {
        if (text[at] == Esc)
            return TakeSequence(text, at);
        const uint8_t run = GlyphRun(text, at);
        if (run > 0) {
            LookForBreakOnce();
            ConsolePutGlyphs(&text.chars[at], run);
        }
        return run;
    }
    case EscState::Parameters: {
        const uint8_t run = ParameterRun(text, at);
        EscBuffer.Append(&text.chars[at], run);
        return run;
    }
    case EscState::Escape:
    case EscState::Bracket:
        return 0;
    }
    return 0;
}

void Step(uint8_t ch)
{
    switch (CurrentState()) {
    case EscState::Idle:
        StepIdle(ch);
        return;
    case EscState::Escape:
        StepEscape(ch);
        return;
    case EscState::Bracket:
        StepBracket(ch);
        return;
    case EscState::Parameters:
        StepParameters(ch);
        return;
    }
}

} // namespace

void LocalAnsiChar(uint8_t ch)
{
    breakLooked = false;
    Step(ch);
}


// The same steps as LocalAnsiChar byte by byte, with the runs that need no
// decision per byte taken at once, and the hardware cursor placed once.
void LocalWrite(const String& text)
{
    breakLooked = false;
    ConsoleHoldCursor();
    uint8_t at = 0;
    while (at < text.length) {
        const uint8_t run = TakeRun(text, at);
        if (run > 0) {
            at = static_cast<uint8_t>(at + run);
            continue;
        }
        Step(text.chars[at]);
        ++at;
    }
    ConsoleReleaseCursor();
}
