#include "setup/setup_message.h"

#include "base/control_codes.h"
#include "runtime/program_end.h"
#include "screen/console.h"

namespace {
constexpr uint8_t SmallSquare = 254;
} // namespace

void WriteErrorStart()
{
    ConsolePutChar(Bel);
    ConsolePutChar(Bel);
    ConsolePutChar(SmallSquare);
}

void WriteInfoStart() { ConsolePutChar(SmallSquare); }

void WriteMessageEnd()
{
    ConsolePutChar(Cr);
    ConsolePutChar(Lf);
}

void ReportSetupError(const char* text, const String& detail, const char* tail, const char* tailEnd)
{
    WriteErrorStart();
    ConsoleWrite(text);
    ConsoleWrite(detail);
    ConsoleWrite(tail);
    ConsoleWrite(tailEnd);
    EndSetupError();
}

void EndSetupError()
{
    WriteMessageEnd();
    EndProgram(ExitNormal);
}
