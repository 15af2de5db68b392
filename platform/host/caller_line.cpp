// The caller's socket handed down by the BBS becomes COM1.
#include "platform/caller_line.h"

#include "platform/host/life/settings.h"
#include "platform/host/links/open_link.h"
#include "platform/host/pc/machine.h"

namespace {

constexpr int CallerCom = 1;

} // namespace

CallerLineResult AttachCallerSocket(int32_t handle)
{
    if (!Settings().comLinks[CallerCom - 1].empty())
        return CallerLineResult::Attached;
    std::unique_ptr<Link> link = OpenCallerSocket(handle);
    if (!link)
        return CallerLineResult::NotASocket;
    MachineAttachLink(CallerCom, std::move(link));
    return CallerLineResult::Attached;
}

bool CallerLineSet() { return MachineUart(CallerCom) != nullptr; }
