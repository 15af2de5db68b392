#include "screen/door_output.h"

#include "screen/ansi.h"
#include "screen/console.h"
#include "screen/status_line.h"
#include "serial/serial_port.h"
#include "base/control_codes.h"
#include "base/door_info.h"

namespace {

constexpr uint16_t ForegroundBits = 0x07;
constexpr uint16_t BrightBit = 0x08;
constexpr uint16_t BackgroundBits = 0x70;
constexpr uint16_t BlinkBit = 0x80;
constexpr uint16_t AttributeBits = 0xFF;
constexpr uint8_t BackgroundShift = 4;
constexpr uint16_t HalfAttribute = 16;
constexpr int16_t PlainForeground = 7;
constexpr int16_t PlainBackground = 0;

// ANSI numbers blue and red, cyan and brown the other way round from the PC.
constexpr const char* ForegroundCodes[8] = {";30", ";34", ";32", ";36", ";31", ";35", ";33", ";37"};
constexpr const char* BackgroundCodes[8] = {";40", ";44", ";42", ";46", ";41", ";45", ";43", ";47"};

uint16_t CombineAttribute(int16_t foreground, int16_t background)
{
    const uint16_t combined =
        static_cast<uint16_t>(static_cast<uint16_t>(foreground) | static_cast<uint16_t>(background) * HalfAttribute);
    return static_cast<uint16_t>(combined & AttributeBits);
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
    sequence.Append("[0");
    if ((attribute & BlinkBit) != 0)
        sequence.Append(";5");
    if ((attribute & BrightBit) != 0)
        sequence.Append(";1");
    sequence.Append(ForegroundCodes[attribute & ForegroundBits]);
    sequence.Append(BackgroundCodes[(attribute & BackgroundBits) >> BackgroundShift]);
    sequence.Append('m');
    return sequence;
}

void RemoteWrite(const String& text)
{
    for (uint8_t i = 0; i < text.length; ++i)
        SendChar(text.chars[i]);
}

void LocalSetColor(int16_t foreground, int16_t background)
{
    LocalWrite(BuildColorSequence(CombineAttribute(foreground, background)));
}

void DoorWrite(const String& text)
{
    LocalWrite(text);
    if (CallerOnLine())
        RemoteWrite(text);
}

void DoorSetColor(int16_t foreground, int16_t background)
{
    if (!DoorInfo.AnsiEnabled)
        return;
    LocalSetColor(foreground, background);
    if (CallerOnLine())
        RemoteWrite(BuildColorSequence(CombineAttribute(foreground, background)));
}

void DoorWriteLn(const String& text)
{
    DoorWrite(text);
    const uint8_t remembered = LocalAttr;
    DoorSetColor(PlainForeground, PlainBackground);
    const String lineBreak = LineBreak();
    LocalWrite(lineBreak);
    if (CallerOnLine())
        RemoteWrite(lineBreak);
    // The background half carries the blink bit as 8 to 15.
    DoorSetColor(static_cast<int16_t>(remembered % HalfAttribute), static_cast<int16_t>(remembered / HalfAttribute));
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
