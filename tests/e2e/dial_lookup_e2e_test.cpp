// A tcp: dial whose host name goes to a name server that never answers
// (tests/support/silent_name_server.h), with the resolver's own patience
// far beyond the dial's: the lookup ends within the dial's bound, and at
// once on a signal.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "tests/support/bbs_tree.h"
#include "tests/support/case_names.h"
#include "tests/support/door_call.h"
#include "tests/support/silent_name_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// The name stands both in the COM1 setting and in the expected report, so one constant keeps the
// two in step.
constexpr const char* CallerName = "caller.vellamore.test";

struct LookupCase {
    const char* name;
    std::string options;
    int signal;        // sent once the first query has come (0: none)
    int exitCode;
    // Seconds allowed for the door's end. The lower bound catches a lookup given up before the
    // dial's time is over, the upper one a lookup that outlasts it.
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
    ProgramRun run = tree.Run({tree.ConfigPath()});
    server.PointAtMe(tree, run);
    const std::string setting = std::string("tcp:") + CallerName + ":23" + c.options;
    run.environment["VELLAMORE_COM1"] = setting;
    // Far above the longest dial timeout in the table, 60 s, so a slow lookup fails on its
    // measured time before the run is cut off.
    run.timeout = std::chrono::seconds(200);

    // The signaller thread writes both variables. signalled is a plain time point, so it may be
    // read only after the join.
    std::atomic<bool> queried{false};
    Clock::time_point signalled{};
    std::thread signaller([&] {
        if (!server.WaitForQuery(std::chrono::seconds(30)))
            return;
        queried = true;
        if (c.signal == 0)
            return;
        const int door = DoorOnDrive(tree.root());
        // Taken before the kill, so that the measured time covers the whole reaction. If no door
        // process is found, nothing is sent and the case overruns its 5 s.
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
    // A signal case counts from the signal, because the time until the first query is not part of
    // the door's reaction.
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
    // The caller never came on, so the node file must keep its 20 minutes.
    EXPECT_EQ(tree.UserInfoLines(1), NumberedUserInfo("10:15", "20"));
}

// 143 is 128 plus SIGTERM's 15, yet it has to come as a normal exit code, since the test wants
// endingSignal 0. The signal cases set a dial timeout of 60 s, so an end within 5 s can only come
// from the signal.
INSTANTIATE_TEST_SUITE_P(
    SerialLine, DialLookup,
    ::testing::Values(LookupCase{"TheDialsOwnFiveSeconds", "", 0, 1, 4.5, 10.0, "no answer within 5 s"},
                      LookupCase{"ATimeoutOfTwoSeconds", ",timeout=2", 0, 1, 1.9, 6.0, "no answer within 2 s"},
                      LookupCase{"AnInterrupt", ",timeout=60", SIGINT, 255, 0.0, 5.0, ""},
                      LookupCase{"ATerminate", ",timeout=60", SIGTERM, 143, 0.0, 5.0, ""},
                      LookupCase{"AHangUp", ",timeout=60", SIGHUP, 0, 0.0, 5.0, ""}),
    NameOfCase);

} // namespace
