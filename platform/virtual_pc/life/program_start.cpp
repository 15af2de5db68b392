// The start of the program: the settings, the drives, the system's own
// start, the COM ports and what the end gives back.
#include <cstdio>

#include "platform/virtual_pc/life/end_requests.h"
#include "platform/virtual_pc/life/program.h"
#include "platform/virtual_pc/life/run_record.h"
#include "platform/virtual_pc/os/host_files.h"
#include "platform/virtual_pc/os/process.h"
#include "platform/virtual_pc/pc/machine.h"
#include "platform/virtual_pc/pc/video_memory.h"
#include "platform/virtual_pc/settings/com_wiring.h"
#include "platform/virtual_pc/settings/settings.h"

namespace {

constexpr int ComCount = Uart::ComPortCount;

std::vector<std::string> programArguments;

void RefuseComSetting(int com, const std::string& error)
{
    SysopLine("vellamore: VELLAMORE_COM%d: %s\n", com, error.c_str());
    RecordEndReason("VELLAMORE_COM" + std::to_string(com) + ": " + error);
    FinishProgram(ExitBadSetting);
}

// What a flooding caller sent beyond the line's buffer, in one line a port.
void ReportDroppedBytes()
{
    for (int com = 1; com <= ComCount; ++com)
        if (const uint64_t dropped = MachineReceivedBytesDropped(com))
            SysopLine("vellamore: VELLAMORE_COM%d: %llu bytes the caller sent were dropped, more than a second "
                         "of the line's rate\n",
                         com, static_cast<unsigned long long>(dropped));
}

// A Ctrl-Break or an end the system asks for gives up the wait of a
// listening link.
bool EndWaits() { return PendingEndRequest(true) != EndRequest::None; }

} // namespace

void RefuseSetting(const std::string& error)
{
    SysopLine("vellamore: %s\n", error.c_str());
    RecordEndReason(error);
    FinishProgram(ExitBadSetting);
}

void StartProgram(const std::vector<std::string>& arguments)
{
    programArguments = arguments;
    std::string error;
    SetSettings(LoadSettings(arguments, error));
    // Before the first line on standard error, which may be the caller's.
    KeepStandardErrorOffTheLines(Settings().comLinks);
    if (!error.empty())
        RefuseSetting(error);
    MountDrives(Settings().drives);
    StartSystem();
    // Before the links open: one that fails after another opened ends the
    // program, and the opened one is given back as at every end.
    AtProgramEnd([] {
        MachineStop();
        ReportDroppedBytes();
    });
    StartComPorts(Settings().comLinks);
    const std::string dump = Settings().screenDump;
    if (!dump.empty())
        AtProgramEnd([dump] {
            if (!VideoMemoryWriteDump(dump.c_str()))
                SysopLine("vellamore: cannot write the screen dump %s\n", dump.c_str());
        });
}

const std::vector<std::string>& ProgramArguments() { return programArguments; }

void KeepProgramArguments(const std::vector<std::string>& arguments) { programArguments = arguments; }

void StartComPorts(const std::array<std::string, ComCount>& comLinks)
{
    StartComLinks(comLinks, {EndWaits, [] { TakeEndRequest(true); }, RefuseComSetting});
}
