// The process services of the core on the host (life/host.h).
#include "platform/process.h"

#include "platform/host/life/host.h"
#include "platform/host/life/message_copy.h"
#include "platform/host/life/run_record.h"
#include "platform/host/life/settings.h"
#include "platform/host/life/setup_check.h"

uint8_t ArgumentCount()
{
    const std::vector<std::string>& arguments = HostArguments();
    return static_cast<uint8_t>(arguments.size() > 255 ? 255 : arguments.size());
}

void GetArgument(uint8_t index, String& argument)
{
    argument.Clear();
    const std::vector<std::string>& arguments = HostArguments();
    if (index == 0 || index > arguments.size())
        return;
    const std::string& text = arguments[index - 1];
    argument.Append(reinterpret_cast<const uint8_t*>(text.data()),
                    static_cast<uint16_t>(text.size() > StringCapacity ? StringCapacity : text.size()));
}

void WriteStandardOutput(const uint8_t* bytes, uint16_t count) { HostHoldStandardOutput(bytes, count); }

void CopySetupMessage(const uint8_t* bytes, uint16_t count)
{
    RecordSetupMessage(bytes, count);
    if (!CheckingSetUp())
        HostCopySetupMessage(bytes, count);
}

int16_t NodeSetting() { return Settings().node; }

void NoteForSysop(const String& text) { HoldNoteForSysop(std::string(reinterpret_cast<const char*>(text.chars), text.length)); }

// The end shows the screen a last time (life/host_end.cpp).
void ExitProcess(uint8_t exitCode) { HostEnd(exitCode); }
