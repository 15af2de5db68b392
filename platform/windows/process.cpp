// The process services of the core on Windows (life/windows_life.h).
#include "platform/process.h"

#include "platform/host/life/run_record.h"
#include "platform/host/life/settings.h"
#include "platform/windows/life/message_copy.h"
#include "platform/windows/life/windows_life.h"

uint8_t ArgumentCount()
{
    const std::vector<std::string>& arguments = WindowsArguments();
    return static_cast<uint8_t>(arguments.size() > 255 ? 255 : arguments.size());
}

void GetArgument(uint8_t index, String& argument)
{
    argument.Clear();
    const std::vector<std::string>& arguments = WindowsArguments();
    if (index == 0 || index > arguments.size())
        return;
    const std::string& text = arguments[index - 1];
    argument.Append(reinterpret_cast<const uint8_t*>(text.data()),
                    static_cast<uint16_t>(text.size() > StringCapacity ? StringCapacity : text.size()));
}

void WriteStandardOutput(const uint8_t* bytes, uint16_t count) { WindowsHoldStandardOutput(bytes, count); }

void CopySetupMessage(const uint8_t* bytes, uint16_t count)
{
    RecordSetupMessage(bytes, count);
    WindowsCopySetupMessage(bytes, count);
}

int16_t NodeSetting() { return Settings().node; }

void NoteForSysop(const String& text) { HoldNoteForSysop(std::string(reinterpret_cast<const char*>(text.chars), text.length)); }

// The end shows the screen a last time (life/end.cpp).
void ExitProcess(uint8_t exitCode) { WindowsEnd(exitCode); }
