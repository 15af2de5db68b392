#include "runtime/program_end.h"

#include "base/short_string.h"
#include "platform/process.h"

constinit ShutdownRoutine ShutdownHook = nullptr;

namespace {

constinit bool shutdownRunning = false;

void RunShutdownHook()
{
    shutdownRunning = true;
    while (ShutdownHook != nullptr) {
        const ShutdownRoutine routine = ShutdownHook;
        ShutdownHook = nullptr;
        routine();
    }
    shutdownRunning = false;
}

void AppendPadded(String& text, uint16_t value, uint8_t digits, uint8_t base)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    uint8_t out[5];
    for (uint8_t i = 0; i < digits; ++i) {
        out[digits - 1 - i] = static_cast<uint8_t>(Digits[value % base]);
        value = static_cast<uint16_t>(value / base);
    }
    text.Append(out, digits);
}

} // namespace

bool ShutdownRunning() { return shutdownRunning; }

void EndOnCtrlBreak() { EndOnRequest(ExitCtrlBreak); }

void EndOnHangUp() { EndOnRequest(ExitNormal); }

void EndOnRequest(uint8_t exitCode)
{
    if (!shutdownRunning)
        EndProgram(exitCode);
}

void EndProgram(uint8_t exitCode)
{
    RunShutdownHook();
    ExitProcess(exitCode);
}

void RunError(uint16_t errorNumber, uint16_t segment, uint16_t offset)
{
    RunShutdownHook();
    String report = String::From("Runtime error ");
    AppendPadded(report, errorNumber, 3, 10);
    report.Append(" at ");
    AppendPadded(report, segment, 4, 16);
    report.Append(':');
    AppendPadded(report, offset, 4, 16);
    report.Append(".\r\n");
    WriteStandardOutput(report.chars, report.length);
    ExitProcess(static_cast<uint8_t>(errorNumber));
}
