// A tcp: dial whose host name goes to a name server that never answers: a
// UDP socket of the test's own on a loopback address, which the door's
// resolver is pointed at through a resolv.conf bound over the system's in
// a mount namespace of the door's own. The resolver's own patience is set
// far beyond the dial's (five attempts of 30 s); the lookup ends within
// the dial's bound, and at once on a signal.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tests/support/bbs_tree.h"
#include "tests/support/case_names.h"
#include "tests/support/door_call.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* CallerName = "caller.vellamore.test";
constexpr uint16_t DnsPort = 53;

// A name server that takes every query and answers none, on a loopback
// address of its own (127.x.y.z) so that tests beside it have theirs.
class SilentNameServer {
public:
    SilentNameServer()
    {
        std::random_device seed;
        std::uniform_int_distribution<int> part(1, 254);
        for (int attempt = 0; attempt < 20 && fd_ < 0; ++attempt) {
            address_ = "127." + std::to_string(part(seed)) + "." + std::to_string(part(seed)) + "." +
                       std::to_string(part(seed));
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
    ~SilentNameServer()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool Ready() const { return fd_ >= 0; }
    const std::string& Address() const { return address_; }

    // Waits for the first query, at most `patience`; true when one came.
    bool WaitForQuery(std::chrono::milliseconds patience) const
    {
        pollfd entry{fd_, POLLIN, 0};
        return poll(&entry, 1, static_cast<int>(patience.count())) > 0;
    }

private:
    int fd_ = -1;
    std::string address_;
};

struct LookupCase {
    const char* name;
    std::string options;
    int signal;        // sent once the first query has come (0: none)
    int exitCode;
    double fewestSeconds, mostSeconds; // from the start, or from the signal
    std::string report;
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class DialLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(DialLookup, EndsWithinTheDialsBoundOrAtTheSignal)
{
    const LookupCase& c = GetParam();
    SilentNameServer server;
    ASSERT_TRUE(server.Ready()) << "no loopback address took UDP port 53 (the tests run as root)";
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteDropFile("DOOR.SYS", DoorSys(DoorSysCall{}));
    tree.WriteUserInfo(1, NumberedUserInfo("10:15", "20"));
    const std::string resolver = tree.HostPath("resolv.conf");
    WriteFile(resolver, "nameserver " + server.Address() + "\noptions timeout:30 attempts:5\n");

    ProgramRun run = tree.Run({tree.ConfigPath()});
    // The door in a mount namespace of its own, where the resolver's file is the test's.
    run.command = {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                   "mount --bind \"$0\" /etc/resolv.conf && exec \"$@\"", resolver, VELLAMORE_BINARY};
    const std::string setting = std::string("tcp:") + CallerName + ":23" + c.options;
    run.environment["VELLAMORE_COM1"] = setting;
    run.timeout = std::chrono::seconds(200);

    std::atomic<bool> queried{false};
    Clock::time_point signalled{};
    std::thread signaller([&] {
        if (!server.WaitForQuery(std::chrono::seconds(30)))
            return;
        queried = true;
        if (c.signal == 0)
            return;
        const int door = DoorOnDrive(tree.root());
        signalled = Clock::now();
        if (door > 0)
            kill(door, c.signal);
    });
    const auto start = Clock::now();
    const ProgramResult result = RunVellamore(run);
    const auto ended = Clock::now();
    signaller.join();

    ASSERT_TRUE(queried) << "the door never asked the name server:\n" << result.standardError;
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.endingSignal, 0);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
    const auto from = c.signal != 0 ? signalled : start;
    ASSERT_NE(from, Clock::time_point{});
    const double seconds = std::chrono::duration<double>(ended - from).count();
    std::printf("%s: the door ended %.2f s after %s\n", c.name, seconds, c.signal != 0 ? "the signal" : "its start");
    EXPECT_GE(seconds, c.fewestSeconds);
    EXPECT_LE(seconds, c.mostSeconds);
    if (!c.report.empty()) {
        const std::string report = "vellamore: VELLAMORE_COM1: link \"" + setting + "\": cannot resolve " +
                                   CallerName + ":23: " + c.report + "\n";
        EXPECT_NE(result.standardError.find(report), std::string::npos) << result.standardError;
    }
    EXPECT_EQ(tree.UserInfoLines(1), NumberedUserInfo("10:15", "20"));
}

INSTANTIATE_TEST_SUITE_P(
    SerialLine, DialLookup,
    ::testing::Values(LookupCase{"TheDialsOwnFiveSeconds", "", 0, 1, 4.5, 10.0, "no answer within 5 s"},
                      LookupCase{"ATimeoutOfTwoSeconds", ",timeout=2", 0, 1, 1.9, 6.0, "no answer within 2 s"},
                      LookupCase{"AnInterrupt", ",timeout=60", SIGINT, 255, 0.0, 5.0, ""},
                      LookupCase{"ATerminate", ",timeout=60", SIGTERM, 143, 0.0, 5.0, ""},
                      LookupCase{"AHangUp", ",timeout=60", SIGHUP, 0, 0.0, 5.0, ""}),
    NameOfCase);

} // namespace
