// The process services of the core on the virtual PC (life/program.h).
#include "platform/process.h"

#include "platform/virtual_pc/life/program.h"
#include "platform/virtual_pc/life/run_record.h"
#include "platform/virtual_pc/os/process.h"
#include "platform/virtual_pc/os/sysop_console.h"
#include "platform/virtual_pc/settings/settings.h"

uint8_t ArgumentCount()
{
    const std::vector<std::string>& arguments = ProgramArguments();
    return static_cast<uint8_t>(arguments.size() > 255 ? 255 : arguments.size());
}

void GetArgument(uint8_t index, String& argument)
{
    argument.Clear();
    const std::vector<std::string>& arguments = ProgramArguments();
    if (index == 0 || index > arguments.size())
        return;
    const std::string& text = arguments[index - 1];
    argument.Append(reinterpret_cast<const uint8_t*>(text.data()),
                    static_cast<uint16_t>(text.size() > StringCapacity ? StringCapacity : text.size()));
}

void WriteStandardOutput(const uint8_t* bytes, uint16_t count) { HoldStandardOutput(bytes, count); }

// Kept for the run log; on standard error at once unless the sysop's view
// shows the message itself or a check of the set-up runs.
void CopySetupMessage(const uint8_t* bytes, uint16_t count)
{
    RecordSetupMessage(bytes, count);
    if (SysopScreenShowing() || CheckingSetUp())
        return;
    CopyMessageToStandardError(bytes, count);
}

int16_t NodeSetting() { return Settings().node; }

void NoteForSysop(const String& text) { HoldNoteForSysop(std::string(reinterpret_cast<const char*>(text.chars), text.length)); }

// The end shows the screen a last time (life/program_finish.cpp).
void ExitProcess(uint8_t exitCode) { FinishProgram(exitCode); }
