// The caller's socket handed down by the BBS becomes COM1.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>

#include "platform/caller_line.h"
#include "platform/host/links/link.h"
#include "platform/host/pc/machine.h"
#include "platform/host/settings.h"

namespace {

constexpr int CallerCom = 1;

// Open, a socket, a stream, and connected to a peer.
bool IsConnectedStreamSocket(int fd)
{
    if (fcntl(fd, F_GETFD) < 0)
        return false;
    struct stat status{};
    if (fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
        return false;
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

} // namespace

CallerLineResult AttachCallerSocket(int32_t handle)
{
    const std::string& setting = Settings().comLinks[CallerCom - 1];
    if (!setting.empty())
        return CallerLineResult::Attached;
    if (handle < 0 || !IsConnectedStreamSocket(handle))
        return CallerLineResult::NotASocket;
    std::string error;
    std::unique_ptr<Link> link = OpenLink("fd:" + std::to_string(handle) + ",telnet", error);
    if (!link)
        return CallerLineResult::NotASocket;
    MachineAttachLink(CallerCom, std::move(link));
    return CallerLineResult::Attached;
}

bool CallerLineSet() { return MachineUart(CallerCom) != nullptr; }
