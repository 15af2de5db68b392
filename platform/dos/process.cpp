// The command line as the start-up split it, standard output through DOS
// (so "VELLAMOR door.cfg > out.txt" captures it) and the end.
#include "platform/process.h"

#include "base/control_codes.h"
#include "platform/dos/dos_services.h"

namespace {

// The command tail lies in the program segment prefix at offset 81h.
const uint8_t* PrefixByte(uint8_t offset) { return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(offset)); }

} // namespace

uint8_t ArgumentCount() { return DosArgumentTotal; }

void GetArgument(uint8_t index, String& argument)
{
    argument.Clear();
    if (index == 0 || index > DosArgumentTotal)
        return;
    argument.Append(PrefixByte(DosArgumentStart[index - 1]), DosArgumentLength[index - 1]);
}

namespace {

void WriteHandle(uint16_t handle, const uint8_t* bytes, uint16_t count)
{
    // A write of 0 bytes would cut a redirected file.
    if (count == 0)
        return;
    Dos::Call call;
    call.ax = static_cast<uint16_t>(Dos::WriteFile << 8);
    call.bx = handle;
    call.cx = count;
    call.dx = Dos::Offset(bytes);
    (void)Dos::Int21(call);
}

} // namespace

void WriteStandardOutput(const uint8_t* bytes, uint16_t count) { WriteHandle(Dos::StandardOutput, bytes, count); }

namespace {

// Standard error is the console under DOS: the line waits for the end, when
// the door's screen is done with and the cursor stands on row 24.
constinit String pendingErrorLine;

} // namespace

void WriteStandardErrorLine(const uint8_t* bytes, uint16_t count)
{
    pendingErrorLine.Clear();
    pendingErrorLine.Append(bytes, count);
}

// The PC's own screen shows every set-up message.
void CopySetupMessage(const uint8_t*, uint16_t) {}

void ExitProcess(uint8_t exitCode)
{
    if (!pendingErrorLine.Empty()) {
        static constexpr uint8_t LineEnd[] = {Cr, Lf};
        WriteHandle(Dos::StandardError, pendingErrorLine.chars, pendingErrorLine.length);
        WriteHandle(Dos::StandardError, LineEnd, sizeof LineEnd);
    }
    DosExit(exitCode);
}
