// The caller's socket handed down by the BBS becomes COM1; a listening
// line waits for its caller.
#include "platform/caller_line.h"

#include <cstdio>

#include "platform/virtual_pc/life/end_requests.h"
#include "platform/virtual_pc/links/open_link.h"
#include "platform/virtual_pc/os/process.h"
#include "platform/virtual_pc/pc/machine.h"
#include "platform/virtual_pc/settings/settings.h"

namespace {

constexpr int CallerCom = 1;
constexpr uint32_t SecondsPerMinute = 60;

} // namespace

CallerLineResult AttachCallerSocket(int32_t handle, CallerSocketKind kind)
{
    if (!Settings().comLinks[CallerCom - 1].empty())
        return CallerLineResult::Attached;
    if (CheckingSetUp()) {
        NoteCallerSocketForCheck(handle, kind == CallerSocketKind::Telnet);
        return CallerLineResult::Attached;
    }
    std::unique_ptr<Link> link = OpenCallerSocket(handle, kind == CallerSocketKind::Telnet);
    if (!link)
        return CallerLineResult::NotASocket;
    MachineAttachLink(CallerCom, std::move(link));
    KeepStandardErrorOffTheLine(handle);
    return CallerLineResult::Attached;
}

bool CallerLineSet()
{
    if (CheckingSetUp()) {
        const std::string& setting = Settings().comLinks[CallerCom - 1];
        return !setting.empty() && setting != "none";
    }
    return MachineUart(CallerCom) != nullptr;
}

void WaitForCaller(int16_t minutes)
{
    const uint32_t seconds = minutes > 0 ? static_cast<uint32_t>(minutes) * SecondsPerMinute : 0;
    for (int com = 1; com <= Uart::ComPortCount; ++com) {
        if (MachineWaitForCaller(com, seconds))
            continue;
        // A Ctrl-Break or an end the system asked for that stopped the wait ends the
        // program now; else the line's lack of carrier ends the door.
        TakeEndRequest(true);
        SysopLine("vellamore: VELLAMORE_COM%d: no caller came, so the line has no carrier\n", com);
    }
}
