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

// Coordinates are worked out in 16 bits (a step back is the step's two's
// complement); the console takes the low 8 bits of each and ignores a place
// outside the window.
void MoveBy(uint16_t columns, uint16_t rows)
{
    const uint16_t column = static_cast<uint16_t>(ConsoleColumn() + columns);
    const uint16_t row = static_cast<uint16_t>(ConsoleRow() + rows);
    ConsoleMoveTo(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

uint16_t Back(uint16_t step) { return static_cast<uint16_t>(0u - step); }

void PutTab()
{
    do {
        ConsolePutChar(Blank);
    } while ((ConsoleColumn() - 1) % TabWidth != 0);
}

void RubOut()
{
    if (ConsoleColumn() == 1)
        return;
    ConsolePutChar(Bs);
    ConsolePutChar(Blank);
    ConsolePutChar(Bs);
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
        ConsolePutChar(ch);
        return;
    }
}

void StepEscape(uint8_t ch)
{
    if (ch == OpenBracket) {
        EscBuffer.Append(ch);
        return;
    }
    ConsolePutChar(Esc);
    if (ch == Esc)
        return;
    ConsolePutChar(ch);
    EscBuffer.Clear();
}

// A sequence without parameters: ESC "[" and one byte.
void StepBracket(uint8_t ch)
{
    if (IsDigit(ch)) {
        EscBuffer.Append(ch);
        return;
    }
    EscBuffer.Clear();
    switch (ch) {
    case 'A':
        MoveBy(0, Back(1));
        return;
    case 'B':
        MoveBy(0, 1);
        return;
    case 'C':
        MoveBy(1, 0);
        return;
    case 'D':
        MoveBy(Back(1), 0);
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

using namespace TextAttribute;


void ApplyColourCode(uint16_t code)
{
    if (code == AnsiResetCode) {
        LocalAttr = PlainAttr;
    } else if (code == AnsiBrightCode) {
        LocalAttr = static_cast<uint8_t>(LocalAttr | BrightBit);
    } else if (code == AnsiBlinkCode) {
        LocalAttr = static_cast<uint8_t>(LocalAttr | BlinkBit);
    } else if (code >= AnsiForegroundCode && code < AnsiForegroundCode + ColourCount) {
        const uint8_t colour = AnsiColourOrder[code - AnsiForegroundCode];
        LocalAttr = static_cast<uint8_t>((LocalAttr & ~ForegroundBits) | colour);
    } else if (code >= AnsiBackgroundCode && code < AnsiBackgroundCode + ColourCount) {
        const uint8_t colour = AnsiColourOrder[code - AnsiBackgroundCode];
        LocalAttr = static_cast<uint8_t>((LocalAttr & ~BackgroundBits) | (colour << BackgroundShift));
    }
}

bool TakeSeparator(String& text)
{
    if (text.Empty() || text[0] != Separator)
        return false;
    text.RemoveFront(1);
    return true;
}

void SetColours(String& parameters)
{
    do {
        ApplyColourCode(TakeNumber(parameters));
    } while (TakeSeparator(parameters));
}

void MoveToRowAndColumn(String& parameters)
{
    const uint16_t row = TakeNumber(parameters);
    if (!TakeSeparator(parameters)) {
        ConsoleMoveTo(1, static_cast<uint8_t>(row));
        return;
    }
    if (parameters.Empty() || !IsDigit(parameters[0]))
        return;
    const uint16_t column = TakeNumber(parameters);
    ConsoleMoveTo(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

// EscBuffer holds the parameter text followed by the final byte.
void RunSequence(uint8_t final)
{
    String& parameters = EscBuffer;
    switch (final) {
    case 'A':
        MoveBy(0, Back(TakeNumber(parameters)));
        return;
    case 'B':
        MoveBy(0, TakeNumber(parameters));
        return;
    case 'C':
        MoveBy(TakeNumber(parameters), 0);
        return;
    case 'D':
        MoveBy(Back(TakeNumber(parameters)), 0);
        return;
    case 'H':
    case 'F':
        MoveToRowAndColumn(parameters);
        return;
    case 'J':
        if (TakeNumber(parameters) == ClearWholeWindow)
            ConsoleClearWindow();
        return;
    case 'm':
        SetColours(parameters);
        return;
    default:
        return;
    }
}

void StepParameters(uint8_t ch)
{
    if (IsDigit(ch) || ch == Separator) {
        if (EscBuffer.length < StringCapacity)
            EscBuffer.Append(ch);
        return;
    }
    EscBuffer.RemoveFront(2);
    EscBuffer.Append(ch);
    RunSequence(ch);
    EscBuffer.Clear();
}

} // namespace

void LocalAnsiChar(uint8_t ch)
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

void LocalWrite(const String& text)
{
    for (uint8_t i = 0; i < text.length; ++i)
        LocalAnsiChar(text.chars[i]);
}
