/*
 * Sends each piece of message text to the console and hands the same bytes to CopySetupMessage at
 * once, so the order of the calls is the order of the message in both places. A start call comes
 * first, then the text and number parts, then WriteMessageEnd. ReportSetupError runs that whole
 * sequence and does not return.
 */
#include "setup/setup_message.h"

#include "base/control_codes.h"
#include "base/string_helpers.h"
#include "platform/process.h"
#include "runtime/program_end.h"
#include "screen/console.h"

namespace {

constexpr uint8_t SmallSquare = 254;
constexpr uint8_t LineEnd[] = {Cr, Lf};

void Copy(const String& text) { CopySetupMessage(text.chars, text.length); }

void WriteSquare()
{
    ConsolePutChar(SmallSquare);
    CopySetupMessage(&SmallSquare, 1);
}

} // namespace

void WriteErrorStart()
{
    // The bells go to the console alone; the copy of an error begins with the square.
    ConsolePutChar(Bel);
    ConsolePutChar(Bel);
    WriteSquare();
}

void WriteInfoStart() { WriteSquare(); }

void WriteMessageText(const char* text) { WriteMessageText(String::From(text)); }

void WriteMessageText(const String& text)
{
    ConsoleWrite(text);
    Copy(text);
}

void WriteMessageNumber(int32_t value)
{
    String text;
    AppendDecimal(text, value);
    WriteMessageText(text);
}

void CopyTypedLine(const String& line)
{
    Copy(line);
    CopySetupMessage(LineEnd, sizeof LineEnd);
}

void WriteMessageEnd()
{
    ConsolePutChar(Cr);
    ConsolePutChar(Lf);
    CopySetupMessage(LineEnd, sizeof LineEnd);
}

void ReportSetupError(const char* text, const String& detail, const char* tail, const char* tailEnd)
{
    WriteErrorStart();
    WriteMessageText(text);
    WriteMessageText(detail);
    WriteMessageText(tail);
    WriteMessageText(tailEnd);
    EndSetupError();
}

void EndSetupError()
{
    WriteMessageEnd();
    EndProgram(ExitNormal);
}
