// The command line as the start-up split it, standard output through DOS
// (so "VELLAMOR door.cfg > out.txt" captures it) and the end.
#include "platform/process.h"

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

void WriteStandardOutput(const uint8_t* bytes, uint16_t count)
{
    // A write of 0 bytes would cut a redirected file.
    if (count == 0)
        return;
    Dos::Call call;
    call.ax = static_cast<uint16_t>(Dos::WriteFile << 8);
    call.bx = Dos::StandardOutput;
    call.cx = count;
    call.dx = Dos::Offset(bytes);
    (void)Dos::Int21(call);
}

// The PC's own screen shows every set-up message.
void CopySetupMessage(const uint8_t*, uint16_t) {}

void ExitProcess(uint8_t exitCode) { DosExit(exitCode); }
