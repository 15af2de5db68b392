#include "screen/ansi.h"

#include "base/control_codes.h"
#include "base/string_helpers.h"
#include "base/text_attribute.h"
#include "platform/text_screen.h"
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
constexpr uint16_t Back(uint16_t step) { return static_cast<uint16_t>(0u - step); }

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

// The cursor steps A, B, C and D: a count of them up, down, right or left.
// One step table serves all four, so that they are one kind of sequence.
struct CursorStep {
    uint16_t columns;
    uint16_t rows;
};

constexpr uint8_t FirstStepFinal = 'A';
constexpr uint8_t StepFinals = 4;
constexpr CursorStep CursorSteps[StepFinals] = {{0, Back(1)}, {0, 1}, {1, 0}, {Back(1), 0}};

bool IsStepFinal(uint8_t final) { return static_cast<uint8_t>(final - FirstStepFinal) < StepFinals; }

// `count` steps of one step each, in 16 bits.
uint16_t StepsOf(uint16_t step, uint16_t count) { return static_cast<uint16_t>(static_cast<uint32_t>(step) * count); }

void StepCursor(uint8_t final, uint16_t count)
{
    const CursorStep step = CursorSteps[final - FirstStepFinal];
    ConsoleMoveBy(StepsOf(step.columns, count), StepsOf(step.rows, count));
}

// A sequence without parameters: ESC "[" and the byte `final`.
void RunBracketSequence(uint8_t final)
{
    if (IsStepFinal(final)) {
        StepCursor(final, 1);
        return;
    }
    switch (final) {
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

// A text with a NUL behind its last byte. A NUL is no glyph, digit or
// separator, so a scan for a run of any of them stops at the end by itself,
// without a check of the place on every byte. The bytes behind the NUL are
// there for the glyph scan, which reads a word at a time, and for the
// screen's store of a short run of glyphs, which reads ahead of its last.
struct EndedText {
    static constexpr uint16_t Room = StringCapacity + (WordBytes > VideoTextReadAhead ? WordBytes : VideoTextReadAhead);
    uint8_t chars[Room] = {};
    uint8_t length = 0;

    void Load(const String& text)
    {
        length = text.length;
        for (uint8_t i = 0; i < length; ++i)
            chars[i] = text.chars[i];
        chars[length] = Nul;
    }

    const uint8_t* End() const { return &chars[length]; }
};

// Reading a sequence's parameter text from its front (digits and
// separators, ended by its final byte or the NUL at the end).
uint16_t TakeNumber(const uint8_t*& at)
{
    uint16_t number = 0;
    for (; IsDigit(*at); ++at)
        number = static_cast<uint16_t>(number * 10u + (*at - '0'));
    return number;
}

bool TakeSeparator(const uint8_t*& at)
{
    if (*at != Separator)
        return false;
    ++at;
    return true;
}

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
// stopped (at its final byte, or at the NUL that ends the text).
const uint8_t* ReadFields(const uint8_t* at, Fields& fields)
{
    // One field or two are most sequences (a step, a colour, a place), read
    // without the count's bookkeeping.
    fields.values[0] = TakeNumber(at);
    fields.count = 1;
    fields.secondHasDigits = false;
    if (!TakeSeparator(at))
        return at;
    const uint8_t* second = at;
    fields.values[1] = TakeNumber(at);
    fields.count = 2;
    fields.secondHasDigits = at != second;
    if (!TakeSeparator(at))
        return at;
    do {
        const uint16_t number = TakeNumber(at);
        if (fields.count < FieldsKept)
            fields.values[fields.count] = number;
        ++fields.count;
    } while (TakeSeparator(at));
    return at;
}

// Every field is a colour code, applied first to last; `parameters` is the
// text the fields were read from, read again when they were too many to
// keep.
void SetColours(const Fields& fields, const uint8_t* parameters)
{
    if (fields.count <= FieldsKept) {
        for (uint8_t i = 0; i < fields.count; ++i)
            ApplyColourCode(fields.values[i]);
        return;
    }
    do {
        ApplyColourCode(TakeNumber(parameters));
    } while (TakeSeparator(parameters));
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

void RunSequence(uint8_t final, const Fields& fields, const uint8_t* parameters)
{
    const uint16_t first = fields.values[0];
    if (IsStepFinal(final)) {
        StepCursor(final, first);
        return;
    }
    switch (final) {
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

// The sequence's parameter text, ended, while EscBuffer holds it.
constinit EndedText bufferedSequence;

// A digit or separator is kept while the buffer has room (a longer
// parameter text keeps its first 253 bytes); any other byte ends the
// sequence.
void StepParameters(uint8_t ch)
{
    if (IsParameterByte(ch)) {
        EscBuffer.Append(ch);
        return;
    }
    bufferedSequence.Load(EscBuffer);
    const uint8_t* parameters = &bufferedSequence.chars[IntroducerLength];
    Fields fields;
    ReadFields(parameters, fields);
    RunSequence(ch, fields, parameters);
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

// The end of the run of bytes from `at` on that the Idle state would show
// one by one as glyphs. Four bytes are looked at in one step, so that the
// end of a short run is found without a decision on each byte; the NUL at
// the end stops the scan.
const uint8_t* GlyphRunEnd(const uint8_t* at)
{
    for (;;) {
        const uint32_t marked = FirstMaybeControl(WordAt(at));
        if (marked == 0) {
            at += WordBytes;
            continue;
        }
        at += __builtin_ctz(marked) / BitsPerByte;
        if (!IdleGlyphs.Has(*at))
            return at;
        ++at;
    }
}

// A whole sequence ESC "[" ... final at `at` (an ESC) in `text` runs from
// the text, as the steps would run it from EscBuffer; gives where it ended,
// or `at` when the text holds no whole sequence there.
const uint8_t* TakeSequence(const EndedText& text, const uint8_t* at)
{
    if (at[1] != OpenBracket)
        return at;
    const uint8_t* parameters = at + IntroducerLength;
    if (parameters == text.End())
        return at;
    if (!IsDigit(*parameters)) {
        RunBracketSequence(*parameters);
        return parameters + 1;
    }
    Fields fields;
    const uint8_t* final = ReadFields(parameters, fields);
    if (final == text.End())
        return at;
    RunSequence(*final, fields, parameters);
    return final + 1;
}

// Takes the glyphs and whole sequences from `at` on that the Idle state
// would take one by one, as runs; gives where it stopped: at the end, or at
// a byte that needs a step of its own.
const uint8_t* TakeIdleRuns(const EndedText& text, const uint8_t* at)
{
    for (;;) {
        if (*at == Esc) {
            const uint8_t* taken = TakeSequence(text, at);
            if (taken == at)
                return at;
            at = taken;
            continue;
        }
        const uint8_t* glyphsEnd = GlyphRunEnd(at);
        if (glyphsEnd == at)
            return at;
        LookForBreakOnce();
        ConsolePutGlyphs(at, static_cast<uint8_t>(glyphsEnd - at));
        at = glyphsEnd;
    }
}

// Takes the bytes from `at` on that the current state would take one by one
// without a decision, as runs: glyphs and whole sequences in the Idle
// state, the digits and separators of a sequence's parameters. Gives where
// it stopped.
const uint8_t* TakeRuns(const EndedText& text, const uint8_t* at)
{
    switch (CurrentState()) {
    case EscState::Idle:
        return TakeIdleRuns(text, at);
    case EscState::Parameters: {
        const uint8_t* end = at;
        while (IsParameterByte(*end))
            ++end;
        EscBuffer.Append(at, static_cast<uint16_t>(end - at));
        return end;
    }
    case EscState::Escape:
    case EscState::Bracket:
        return at;
    }
    return at;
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

// The bytes of the write in hand.
constinit EndedText written;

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
    written.Load(text);
    const uint8_t* at = written.chars;
    while (at != written.End()) {
        const uint8_t* stopped = TakeRuns(written, at);
        if (stopped != at) {
            at = stopped;
            continue;
        }
        Step(*at);
        ++at;
    }
    ConsoleReleaseCursor();
}
