/*
 * Binds a UDP socket that is never read, so the resolver of a door pointed at it waits in vain.
 * The constructor claims an address; a test checks Ready, rewrites its run with PointAtMe, starts
 * it and uses WaitForQuery to learn that the lookup has begun.
 */
#include "tests/support/silent_name_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr uint16_t DnsPort = 53;

} // namespace

SilentNameServer::SilentNameServer()
{
    std::random_device seed;
    std::uniform_int_distribution<int> part(1, 254);
    for (int attempt = 0; attempt < 20 && fd_ < 0; ++attempt) {
        address_ =
            "127." + std::to_string(part(seed)) + "." + std::to_string(part(seed)) + "." + std::to_string(part(seed));
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(DnsPort);
        inet_pton(AF_INET, address_.c_str(), &where.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0)
            fd_ = fd;
        else
            close(fd);
    }
}

SilentNameServer::~SilentNameServer()
{
    if (fd_ >= 0)
        close(fd_);
}

bool SilentNameServer::WaitForQuery(std::chrono::milliseconds patience) const
{
    pollfd entry{fd_, POLLIN, 0};
    // The datagram stays unread, so a later call returns true at once.
    return poll(&entry, 1, static_cast<int>(patience.count())) > 0;
}

void SilentNameServer::PointAtMe(const BbsTree& tree, ProgramRun& run) const
{
    const std::string resolver = tree.HostPath("resolv.conf");
    WriteFile(resolver, "nameserver " + address_ + "\noptions timeout:30 attempts:5\n");
    // sh takes the word after the script as $0, here the resolver file, and the rest as $@, the
    // program to exec.
    std::vector<std::string> command = {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                                        "mount --bind \"$0\" /etc/resolv.conf && exec \"$@\"", resolver};
    const std::vector<std::string> program = run.command.empty() ? DoorCommand() : run.command;
    command.insert(command.end(), program.begin(), program.end());
    run.command = command;
}
