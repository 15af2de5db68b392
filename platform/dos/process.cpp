// The command line as the start-up split it, standard output through DOS
// (so "VELLAMOR door.cfg > out.txt" captures it) and the end.
#include "platform/process.h"

#include "base/control_codes.h"
#include "platform/dos/dos_services.h"

namespace {

// The command tail lies in the program segment prefix at offset 81h.
const uint8_t* PrefixByte(uint8_t offset) { return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(offset)); }

constexpr char NotePrefix[] = "vellamore: ";
constexpr uint8_t LineEnd[] = {Cr, Lf};
// The notes for the sysop, each a line; what would pass 255 characters is cut.
constinit String pendingNotes;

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

uint8_t ArgumentCount() { return DosArgumentTotal; }

void GetArgument(uint8_t index, String& argument)
{
    argument.Clear();
    if (index == 0 || index > DosArgumentTotal)
        return;
    argument.Append(PrefixByte(DosArgumentStart[index - 1]), DosArgumentLength[index - 1]);
}

void WriteStandardOutput(const uint8_t* bytes, uint16_t count) { WriteHandle(Dos::StandardOutput, bytes, count); }

// The PC's own screen shows every set-up message.
void CopySetupMessage(const uint8_t*, uint16_t) {}

namespace {

// The program's environment: a segment of "NAME=value" texts, each ended by
// a NUL, the last followed by a second NUL. Its segment is in the prefix.
constexpr uint8_t EnvironmentSegmentAt = 0x2C;
constexpr uint16_t EnvironmentLimit = 0x8000;
constexpr char NodeSettingName[] = "VELLAMORE_NODE=";
constexpr int16_t HighestNode = 255;

uint8_t EnvironmentByte(uint16_t segment, uint16_t offset)
{
    return static_cast<uint8_t>(Dos::FarReadWord(segment, offset) & 0xFF);
}

// The value of the environment's text that begins with `name` (which ends
// in "="); false when there is none.
bool FindEnvironmentValue(const char* name, String& value)
{
    const uint16_t segment = *reinterpret_cast<const uint16_t*>(static_cast<uintptr_t>(EnvironmentSegmentAt));
    uint16_t offset = 0;
    while (offset < EnvironmentLimit && EnvironmentByte(segment, offset) != 0) {
        uint16_t matched = 0;
        while (name[matched] != '\0' && EnvironmentByte(segment, offset + matched) == static_cast<uint8_t>(name[matched]))
            ++matched;
        const bool found = name[matched] == '\0';
        offset = static_cast<uint16_t>(offset + matched);
        value.Clear();
        uint8_t ch;
        while (offset < EnvironmentLimit && (ch = EnvironmentByte(segment, offset)) != 0) {
            if (found)
                value.Append(ch);
            ++offset;
        }
        ++offset;
        if (found)
            return true;
    }
    return false;
}

} // namespace

int16_t NodeSetting()
{
    String value;
    if (!FindEnvironmentValue(NodeSettingName, value) || value.Empty())
        return NodeSettingUnset;
    int16_t node = 0;
    for (uint8_t i = 0; i < value.length; ++i) {
        if (value[i] < '0' || value[i] > '9' || i >= 3)
            return NodeSettingRefused;
        node = static_cast<int16_t>(node * 10 + (value[i] - '0'));
    }
    return node >= 1 && node <= HighestNode ? node : NodeSettingRefused;
}

// Standard error is the console under DOS, and the start clears the screen:
// the notes wait for the end, when the door's screen is done with and the
// cursor stands on row 24, each with the program's name in front.
void NoteForSysop(const String& text)
{
    pendingNotes.Append(NotePrefix);
    pendingNotes.Append(text);
    pendingNotes.Append(LineEnd, sizeof LineEnd);
}

void ExitProcess(uint8_t exitCode)
{
    WriteHandle(Dos::StandardError, pendingNotes.chars, pendingNotes.length);
    DosExit(exitCode);
}
