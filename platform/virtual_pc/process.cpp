// The process services of the core on the virtual PC (life/program.h).
#include "platform/process.h"

#include "platform/virtual_pc/life/program.h"
#include "platform/virtual_pc/os/process.h"
#include "platform/virtual_pc/os/sysop_console.h"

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

// Written at once unless the sysop's view shows the message itself.
void CopySetupMessage(const uint8_t* bytes, uint16_t count)
{
    if (SysopScreenShowing())
        return;
    CopyMessageToStandardError(bytes, count);
}

// The end shows the screen a last time (life/program_finish.cpp).
void ExitProcess(uint8_t exitCode) { FinishProgram(exitCode); }
