/*
 * Writes text and colour changes to the local screen and, while DoorInfo.BaudRate is not 0, sends
 * the same bytes to the caller. The local side goes first, so LocalAttr serves as the record of
 * the current colour. DoorWriteLn reads it before changing colour and puts it back after the line
 * break.
 */
#include "screen/door_output.h"

#include "base/control_codes.h"
#include "base/door_info.h"
#include "base/string_helpers.h"
#include "base/text_attribute.h"
#include "screen/ansi.h"
#include "screen/console.h"
#include "screen/status_line.h"
#include "serial/serial_port.h"

namespace {

using namespace TextAttribute;

// The separator comes first, so a sequence must already hold a parameter.
void AppendCode(String& sequence, uint16_t code)
{
    sequence.Append(';');
    AppendDecimal(sequence, code);
}

String LineBreak()
{
    String text;
    text.Append(Cr);
    text.Append(Lf);
    return text;
}

bool CallerOnLine() { return DoorInfo.BaudRate != 0; }

} // namespace

String BuildColorSequence(uint16_t attribute)
{
    String sequence;
    sequence.Append(Esc);
    sequence.Append('[');
    // Bright and blink can only be added by their codes, so the reset must come first to drop
    // those of an earlier colour. Attribute 0x1E, yellow on blue, gives ESC[0;1;33;44m.
    AppendDecimal(sequence, AnsiResetCode);
    if ((attribute & BlinkBit) != 0)
        AppendCode(sequence, AnsiBlinkCode);
    if ((attribute & BrightBit) != 0)
        AppendCode(sequence, AnsiBrightCode);
    AppendCode(sequence, AnsiForegroundCode + AnsiColourOrder[attribute & ForegroundBits]);
    AppendCode(sequence, AnsiBackgroundCode + AnsiColourOrder[(attribute & BackgroundBits) >> BackgroundShift]);
    sequence.Append('m');
    return sequence;
}

void RemoteWrite(const String& text)
{
    // SendChar may wait for flow control on each byte, so a long text can hold the program here.
    for (uint8_t i = 0; i < text.length; ++i)
        SendChar(text.chars[i]);
}

void LocalSetColor(int16_t foreground, int16_t background)
{
    LocalWrite(BuildColorSequence(MakeAttribute(foreground, background)));
}

void DoorWrite(const String& text)
{
    LocalWrite(text);
    if (CallerOnLine())
        RemoteWrite(text);
}

void DoorSetColor(int16_t foreground, int16_t background)
{
    // Without ANSI the local colour stays unchanged too, keeping both screens alike.
    if (!DoorInfo.AnsiEnabled)
        return;
    LocalSetColor(foreground, background);
    if (CallerOnLine())
        RemoteWrite(BuildColorSequence(MakeAttribute(foreground, background)));
}

void DoorWriteLn(const String& text)
{
    DoorWrite(text);
    const uint8_t remembered = LocalAttr;
    // The line break goes out in grey on black, so a screen that fills a new row with the current
    // background does not extend a coloured bar.
    DoorSetColor(Colour::LightGrey, Colour::Black);
    DoorWrite(LineBreak());
    DoorSetColor(AttributeForeground(remembered), AttributeBackground(remembered));
}

void DoorClearScreen()
{
    String clear;
    if (DoorInfo.AnsiEnabled) {
        clear.Append(Esc);
        clear.Append("[2J");
    } else {
        clear.Append(Ff);
    }
    DoorWrite(clear);
    DrawStatusLine(false);
}
