// The door with a caller on COM1: what the caller receives, how the RIP
// answer steers the waits, hang-ups, and the time given back.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tests/support/bbs_tree.h"
#include "tests/support/case_names.h"
#include "tests/support/door_call.h"
#include "tests/support/flooding_caller.h"
#include "tests/support/door_waits.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_caller.h"
#include "tests/support/serial_pair.h"

namespace {

constexpr int Node = 3;

std::vector<std::string> UserInfo() { return NumberedUserInfo("10:15", "20"); }

class SerialLine : public ::testing::Test {
public:
    void WriteCall(const std::string& rate = "19200", bool ansi = true, const std::string& minutesLeft = "60")
    {
        tree_.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
        tree_.WriteDropFile("DOOR.SYS", DoorSys({.rate = rate, .parity = "N", .node = Node, .location = "KOTKA",
                                                 .minutesLeft = minutesLeft, .ansi = ansi}));
        tree_.WriteUserInfo(Node, UserInfo());
    }

    ProgramResult RunDoor(const std::string& link)
    {
        ProgramRun run = tree_.Run({tree_.ConfigPath()});
        run.environment["VELLAMORE_COM1"] = link;
        run.fakeTime = "@2026-12-22 10:47:00";
        return RunVellamore(run);
    }

    // Line 8 after a give-back at 10:47 of a call logged on at 10:15.
    void ExpectTimeGivenBack()
    {
        std::vector<std::string> expected = UserInfo();
        expected[7] = "52";
        EXPECT_EQ(tree_.UserInfoLines(Node), expected);
    }

    void ExpectNodeFileUntouched()
    {
        EXPECT_EQ(ReadFile(tree_.UserInfoPath(Node)), JoinCrLf(UserInfo()));
        EXPECT_FALSE(FileExistsOnHost(tree_.TempFilePath(Node)));
    }

    // A caller at `rate` on a tcp: line with `options` who answers the RIP
    // query with R, floods for seconds and hangs up (the test below).
    void FloodAfterTheRipAnswer(const std::string& rate, const std::string& options)
    {
        using Clock = std::chrono::steady_clock;
        constexpr auto FloodLength = std::chrono::seconds(4);
        WriteCall(rate);
        uint16_t port = 0;
        const int listener = ListenOnLoopback(port);
        ASSERT_GE(listener, 0);
        std::atomic<bool> stop{false};
        Clock::time_point floodStopped{};
        std::size_t sent = 0;
        std::thread caller([&] {
            const int line = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (line < 0)
                return;
            AnswerRipAndFlood(line, FloodLength, stop, sent);
            floodStopped = Clock::now();
            close(line);
        });
        const ProgramResult result = RunDoor("tcp:127.0.0.1:" + std::to_string(port) + options);
        const Clock::time_point ended = Clock::now();
        stop.store(true);
        caller.join();
        close(listener);

        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.standardError;
        ExpectNodeFileUntouched();
        ASSERT_NE(floodStopped, Clock::time_point{}) << "the caller never flooded";
        const double after = std::chrono::duration<double>(ended - floodStopped).count();
        std::printf("%zu bytes sent in the flood; the door ended %.2f s after it stopped\n", sent, after);
        EXPECT_GE(after, 0.5) << "the second of the line's rate that a modem holds is still delivered";
        EXPECT_LE(after, 3.0);
        EXPECT_NE(result.standardError.find("vellamore: VELLAMORE_COM1: "), std::string::npos) << result.standardError;
        EXPECT_NE(result.standardError.find(" bytes the caller sent were dropped, more than a second of the line's rate\n"),
                  std::string::npos)
            << result.standardError;
    }

    BbsTree tree_;
};


// The title comes when the caller's answer lets it: after the probe's wait
// for a first byte (3 s, or 6 s below 2400 bps), or after the quiet second
// that ends a RIP answer, or at once for an answer that is no RIP. Each
// row bounds the time from the moment the wait began (the query's arrival,
// or the caller's last send) to the title's arrival on both sides: no
// sooner than the wait less one tick, no later than the wait, the title's
// time on the line and a generous allowance for a busy machine.
struct RipAnswerCase {
    const char* name;
    std::string rate;
    bool ansi;
    std::vector<CallerStep> script;
    int decidingStep;   // the step whose send starts the door's last wait; -1: the query
    double waitSeconds; // that wait
};

void PrintTo(const RipAnswerCase& c, std::ostream* out) { *out << c.name; }

class RipAnswer : public SerialLine, public ::testing::WithParamInterface<RipAnswerCase> {};

TEST_P(RipAnswer, DecidesWhenTheTitleComes)
{
    const RipAnswerCase& c = GetParam();
    WriteCall(c.rate, c.ansi);
    auto caller = ScriptedCaller::WaitingForTheDoor(c.script);
    const ProgramResult result = RunDoor(caller->Setting());
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(caller->Received(), c.ansi ? AnsiCall() : PlainCall());
    ExpectTimeGivenBack();
    const std::string title = c.ansi ? LightGreen + Title : Title;
    const double waitFrom =
        c.decidingStep < 0 ? caller->ArrivalOf(RipQuery) : caller->StepTime(static_cast<std::size_t>(c.decidingStep));
    const double titleAt = caller->ArrivalOf(title);
    ASSERT_GE(waitFrom, 0);
    ASSERT_GE(titleAt, 0);
    EXPECT_TRUE(WaitedFor(titleAt - waitFrom, c.waitSeconds, LineSeconds(title.size(), std::stod(c.rate))));
}

const std::vector<CallerStep> GoingOn = {Answer("RIPSCRIP"), Later(0.5, "01"), Later(0.5, "54"), Later(0.5, "10")};
const std::vector<CallerStep> LowerCaseGoingOn = {Answer("ripscrip"), Later(0.5, "01"), Later(0.5, "54"),
                                                  Later(0.5, "10")};

INSTANTIATE_TEST_SUITE_P(
    SerialLine, RipAnswer,
    ::testing::Values(
        RipAnswerCase{"ARipTerminalIsDrainedForAQuietSecond", "19200", true, {Answer("RIPSCRIP015410")}, 0, QuietSecond},
        RipAnswerCase{"ARipTerminalWithoutAnsiGetsFormFeedsAndNoColour", "19200", false, {Answer("RIPSCRIP015410")},
                      0, QuietSecond},
        RipAnswerCase{"AnAnswerThatGoesOnKeepsTheDrainGoing", "19200", true, GoingOn, 3, QuietSecond},
        RipAnswerCase{"LowerCaseRIsNoRipTerminal", "19200", true, LowerCaseGoingOn, 0, 0},
        RipAnswerCase{"AnEchoOfTheQueryIsNoAnswer", "19200", true, {Answer(RipQuery)}, 0, 0},
        RipAnswerCase{"NoAnswerAt19200Waits3Seconds", "19200", true, {}, -1, AnswerWaitSeconds},
        RipAnswerCase{"NoAnswerAt2400Waits3Seconds", "2400", true, {}, -1, AnswerWaitSeconds},
        RipAnswerCase{"NoAnswerAt1200Waits6Seconds", "1200", true, {}, -1, SlowLineAnswerWaitSeconds}),
    NameOfCase);

TEST_F(SerialLine, ACallerWhoHangsUpDuringTheProbeEndsTheDoorWithItsNodeFileUntouched)
{
    WriteCall();
    auto caller = ScriptedCaller::WaitingForTheDoor({CallerStep{RipQuery, 0, "", {}, true}});
    const ProgramResult result = RunDoor(caller->Setting());
    caller->Finish();

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(caller->Received(), Clear + RipQuery);
    ExpectNodeFileUntouched();
}

// The door's process, found by its configuration file on the command line.
pid_t FindDoorProcess(const std::string& configPath)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string commandLine = ReadFile(entry.path().string() + "/cmdline");
        if (commandLine.find("vellamore") != std::string::npos && commandLine.find(configPath) != std::string::npos)
            return static_cast<pid_t>(std::stoi(name));
    }
    return -1;
}

TEST_F(SerialLine, AHangUpSignalDuringTheProbeIsACarrierDrop)
{
    WriteCall();
    const std::string config = tree_.ConfigPath();
    auto caller = ScriptedCaller::WaitingForTheDoor({CallerStep{RipQuery, 0, "", [config] {
                                                                    const pid_t door = FindDoorProcess(config);
                                                                    if (door > 0)
                                                                        kill(door, SIGHUP);
                                                                },
                                                                false}});
    const ProgramResult result = RunDoor(caller->Setting());
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(caller->Received(), Clear + RipQuery);
    ExpectNodeFileUntouched();
}

TEST_F(SerialLine, ACallerWhoHangsUpDuringTheTitleStillGetsTheTimeBack)
{
    WriteCall();
    auto caller = ScriptedCaller::WaitingForTheDoor({Answer("RIPSCRIP015410"), CallerStep{Title, 0, "", {}, true}});
    const ProgramResult result = RunDoor(caller->Setting());
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(caller->Received().rfind(Clear + RipQuery + LightGreen + Title, 0), 0u);
    ExpectTimeGivenBack();
}

TEST_F(SerialLine, AnXoffThatNoXonFollowsHoldsTheTitleUntilTheCallerHangsUp)
{
    WriteCall();
    const std::string xoff = "\x13";
    auto caller = ScriptedCaller::WaitingForTheDoor({Answer(xoff), CallerStep{"", 4.0, "", {}, true}});
    const ProgramResult result = RunDoor(caller->Setting());
    caller->Finish();

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    // The XOFF came during the probe's wait: not a byte of the title went out.
    EXPECT_EQ(caller->Received(), Clear + RipQuery);
    // The carrier drop ends the hold; the door goes on and gives the time back.
    ExpectTimeGivenBack();
}

TEST_F(SerialLine, TelnetNegotiationIsAnsweredAndKeptOutOfTheRipAnswer)
{
    WriteCall();
    // IAC WILL TERMINAL-TYPE ahead of the answer: if it reached the probe,
    // its first byte 0xFF would not be an R and the title would come at once.
    const std::string willTerminalType("\xff\xfb\x18", 3);
    auto caller = ScriptedCaller::WaitingForTheDoor({Answer(willTerminalType + "RIP"), Later(0.5, "SCRIP015410")});
    const ProgramResult result = RunDoor(caller->Setting() + ",telnet");
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    const std::string received = caller->Received();
    const std::string dontTerminalType("\xff\xfe\x18", 3);
    const std::string call = AnsiCall();
    EXPECT_EQ(received, TelnetOpening + Clear + RipQuery + dontTerminalType + call.substr(Clear.size() + RipQuery.size()));
    const double drain = caller->ArrivalOf(Title) - caller->StepTime(1);
    EXPECT_TRUE(WaitedFor(drain, QuietSecond));
    ExpectTimeGivenBack();
}

TEST_F(SerialLine, ACallerWhoFloodsTelnetNegotiationAndNeverReadsGetsTheTitleAndTheDoorEnds)
{
    WriteCall();
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    ASSERT_GE(listener, 0);
    const std::string flood = TelnetNegotiationFlood();
    // The caller sends requests without pause and reads nothing: it only
    // peeks at what waits in its socket, which leaves the door's side as
    // full as if nobody looked (a read after the door's close could find
    // the queue dropped by the reset that closing an unread socket sends).
    std::atomic<bool> stop{false};
    std::string received;
    std::thread caller([&] {
        const int line = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (line < 0)
            return;
        fcntl(line, F_SETFL, fcntl(line, F_GETFL) | O_NONBLOCK);
        std::vector<char> waiting(1 << 20);
        std::size_t at = 0;
        for (int round = 0; !stop.load(); ++round) {
            const ssize_t put = send(line, flood.data() + at, flood.size() - at, MSG_NOSIGNAL);
            if (put > 0)
                at = (at + static_cast<std::size_t>(put)) % flood.size();
            else if (put < 0 && errno != EAGAIN)
                break;
            else
                std::this_thread::yield();
            if (round % 64 != 0)
                continue;
            const ssize_t seen = recv(line, waiting.data(), waiting.size(), MSG_PEEK | MSG_DONTWAIT);
            if (seen > static_cast<ssize_t>(received.size()))
                received.assign(waiting.data(), static_cast<std::size_t>(seen));
        }
        const ssize_t seen = recv(line, waiting.data(), waiting.size(), MSG_PEEK | MSG_DONTWAIT);
        if (seen > static_cast<ssize_t>(received.size()))
            received.assign(waiting.data(), static_cast<std::size_t>(seen));
        close(line);
    });
    const ProgramResult result = RunDoor("tcp:127.0.0.1:" + std::to_string(port) + ",telnet");
    stop.store(true);
    caller.join();
    close(listener);

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    // The door's replies come between its data bytes: read the data alone.
    std::string data;
    for (std::size_t i = 0; i < received.size(); ++i) {
        if (received[i] != '\xff') {
            data.push_back(received[i]);
        } else if (i + 1 < received.size() && received[i + 1] == '\xff') {
            data.push_back('\xff');
            ++i;
        } else {
            i += 2; // IAC, verb, option
        }
    }
    // The probe's wait ran out, the title came, the time was given back.
    const std::size_t query = data.find(RipQuery);
    ASSERT_NE(query, std::string::npos) << ::testing::PrintToString(data);
    EXPECT_NE(data.find(LightGreen + Title, query), std::string::npos) << ::testing::PrintToString(data);
    ExpectTimeGivenBack();
    // A few replies for each option, not one for every request.
    EXPECT_LT(received.size(), 8192u);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "kilobytes at the most of a door run";
}

// A RIP terminal that answers, floods the line for seconds and hangs up: the
// host keeps about a second of the line's rate of it and drops the rest
// where a modem would, so the door ends about a second after the flood
// stops instead of draining all that the kernel queued at the line's rate.
TEST_F(SerialLine, ACallerWhoFloodsAfterItsRipAnswerAndHangsUpEndsTheDoorAboutASecondLater)
{
    // The slow line looks at the link least often.
    const std::pair<std::string, std::string> lines[] = {{"38400", ""}, {"38400", ",telnet"}, {"1200", ",telnet"}};
    for (const auto& [rate, options] : lines) {
        SCOPED_TRACE(rate + " tcp:" + options);
        FloodAfterTheRipAnswer(rate, options);
    }
}

// One call on each kind of link the door can take its caller from: what the
// caller received and how the door ended; the tail checks are the same.
struct LinkCall {
    ProgramResult result;
    std::string received;
};

LinkCall CallOnAListeningDoor(SerialLine& test)
{
    test.WriteCall();
    auto caller = ScriptedCaller::DialingTheDoor({Answer("RIPSCRIP015410")});
    const ProgramResult result = test.RunDoor(caller->Setting());
    caller->Finish();
    return {result, caller->Received()};
}

LinkCall CallOnAnInheritedSocket(SerialLine& test)
{
    test.WriteCall();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        ADD_FAILURE() << "no socket pair";
        return {};
    }
    fcntl(pair[1], F_SETFD, FD_CLOEXEC);
    auto caller = ScriptedCaller::OnDescriptor(pair[1], {Answer("RIPSCRIP015410")});
    const ProgramResult result = test.RunDoor("fd:" + std::to_string(pair[0]));
    // The door's copy ended with it; this one keeps the line open until closed.
    close(pair[0]);
    caller->Finish();
    return {result, caller->Received()};
}

LinkCall CallOnARealSerialPair(SerialLine& test)
{
    SerialPair pair;
    const int line = pair.OpenCallerSide();
    if (line < 0) {
        ADD_FAILURE() << "socat made no serial pair";
        return {};
    }
    test.WriteCall();
    auto caller = ScriptedCaller::OnDescriptor(line, {Answer("RIPSCRIP015410")});
    const ProgramResult result = test.RunDoor("tty:" + pair.DoorSide());
    // socat relays the door's last bytes on its own time, and stays after the
    // door has gone: the caller stops once the whole call is in (or after a
    // patience bound that only keeps a broken run from hanging).
    for (int i = 0; i < 1000 && caller->Received().size() < AnsiCall().size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    caller->Finish();
    const double drain = caller->ArrivalOf(Title) - caller->StepTime(0);
    EXPECT_TRUE(WaitedFor(drain, QuietSecond));
    return {result, caller->Received()};
}

// The slave of the pty that the door's process holds the master of, found
// through the master's tty index; empty until there is one.
std::string DoorPtySlave(const std::string& configPath)
{
    const pid_t door = FindDoorProcess(configPath);
    if (door <= 0)
        return "";
    const std::string process = "/proc/" + std::to_string(door);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", ignored)) {
        if (std::filesystem::read_symlink(entry.path(), ignored) != "/dev/ptmx")
            continue;
        const std::string info = ReadFile(process + "/fdinfo/" + entry.path().filename().string());
        const std::size_t index = info.find("tty-index:");
        if (index != std::string::npos)
            return "/dev/pts/" + std::to_string(std::stoi(info.substr(index + 10)));
    }
    return "";
}

LinkCall CallOnAPty(SerialLine& test)
{
    test.WriteCall();
    const std::string config = test.tree_.ConfigPath();
    auto running = std::async(std::launch::async, [&test] { return test.RunDoor("pty"); });
    std::string slave;
    int line = -1;
    for (int attempt = 0; attempt < 1000 && line < 0; ++attempt) {
        slave = DoorPtySlave(config);
        if (!slave.empty())
            line = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (line < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (line < 0) {
        ADD_FAILURE() << "the door's pty never showed";
        return {running.get(), ""};
    }
    auto caller = ScriptedCaller::OnDescriptor(line, {Answer("RIPSCRIP015410")});
    const ProgramResult result = running.get();
    caller->Finish();
    EXPECT_NE(result.standardError.find("vellamore: COM line on " + slave + "\n"), std::string::npos)
        << result.standardError;
    return {result, caller->Received()};
}

LinkCall CallOnStandardIo(SerialLine& test)
{
    test.WriteCall();
    ProgramRun run = test.tree_.Run({test.tree_.ConfigPath()});
    run.environment["VELLAMORE_COM1"] = "stdio";
    run.fakeTime = "@2026-12-22 10:47:00";
    // The caller stays on line and never answers; standard output is the caller's.
    run.closeStandardInput = false;
    const ProgramResult result = RunVellamore(run);
    return {result, result.standardOutput};
}

struct LinkKind {
    const char* name;
    const char* tool; // a program the link needs, or null
    LinkCall (*call)(SerialLine& test);
};

void PrintTo(const LinkKind& kind, std::ostream* out) { *out << kind.name; }

class EachLinkKind : public SerialLine, public ::testing::WithParamInterface<LinkKind> {};

TEST_P(EachLinkKind, CarriesTheCallAndGivesTheTimeBack)
{
    const LinkKind& kind = GetParam();
    if (kind.tool != nullptr) {
        ASSERT_TRUE(ToolInstalled(kind.tool)) << InstallHint(kind.tool);
    }
    const LinkCall call = kind.call(*this);

    EXPECT_EQ(call.result.exitCode, 0) << call.result.standardError;
    EXPECT_EQ(call.received, AnsiCall());
    ExpectTimeGivenBack();
}

INSTANTIATE_TEST_SUITE_P(SerialLine, EachLinkKind,
                         ::testing::Values(LinkKind{"AListeningDoor", nullptr, CallOnAListeningDoor},
                                           LinkKind{"AnInheritedSocket", nullptr, CallOnAnInheritedSocket},
                                           LinkKind{"ARealSerialPair", "socat", CallOnARealSerialPair},
                                           LinkKind{"APty", nullptr, CallOnAPty},
                                           LinkKind{"StandardIo", nullptr, CallOnStandardIo}),
                         NameOfCase);

TEST_F(SerialLine, BytesTypedBeforeTheDoorStartedAreNoRipAnswer)
{
    // They reach a UART that nobody reads: one is held, the rest overrun,
    // and OpenPort's reset of the FIFO drops them. The probe then waits its
    // full three seconds for an answer that never comes.
    WriteCall();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    fcntl(pair[1], F_SETFD, FD_CLOEXEC);
    ASSERT_EQ(write(pair[1], "RRRR", 4), 4);
    auto caller = ScriptedCaller::OnDescriptor(pair[1], {});
    const ProgramResult result = RunDoor("fd:" + std::to_string(pair[0]));
    close(pair[0]);
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    const std::string received = caller->Received();
    EXPECT_EQ(received, AnsiCall());
    const double query = caller->ArrivalOf(RipQuery);
    const double title = caller->ArrivalOf(Title);
    ASSERT_GE(query, 0);
    ASSERT_GE(title, 0);
    EXPECT_TRUE(WaitedFor(title - query, AnswerWaitSeconds));
    ExpectTimeGivenBack();
}

TEST_F(SerialLine, StandardInputAtItsEndIsACallerWhoHasHungUp)
{
    WriteCall();
    ProgramRun run = tree_.Run({tree_.ConfigPath()});
    run.environment["VELLAMORE_COM1"] = "stdio";
    const ProgramResult result = RunVellamore(run);

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    ExpectNodeFileUntouched();
}

// A telnet line hears from the door only once the door opens its port: a
// call that turns out local, or a set-up error, leaves the caller's
// terminal as the BBS had it.
TEST_F(SerialLine, ATelnetCallerHearsNothingWhenThePortIsNeverOpened)
{
    struct NoPortCase {
        const char* name;
        std::vector<std::string> config;
        std::string doorSysPort;
        int node;
    };
    const std::vector<NoPortCase> cases = {
        {"a local call", {"GAP", "R:\\DROP\\", "SYSOP", "", "0"}, "COM0:", Node},
        {"a set-up error", {"NOBBS", "R:\\DROP\\", "SYSOP", "", "0"}, "COM1:", 0},
        {"a missing drop file", {"WWIV", "R:\\DROP\\", "SYSOP", "", "0"}, "COM1:", 0},
    };
    for (const NoPortCase& c : cases) {
        tree_.WriteConfig(c.config);
        tree_.WriteDropFile("DOOR.SYS", DoorSys({.comPort = c.doorSysPort, .node = Node}));
        tree_.WriteUserInfo(Node, UserInfo());
        auto caller = ScriptedCaller::WaitingForTheDoor({});
        const ProgramResult result = RunDoor(caller->Setting() + ",telnet");
        caller->Finish();

        EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.standardError;
        EXPECT_TRUE(caller->Connected()) << c.name;
        EXPECT_EQ(caller->Received(), "") << c.name;
        if (c.node != 0)
            ExpectTimeGivenBack();
        else
            ExpectNodeFileUntouched();
    }
}

// A line with nobody at its other end: the door waits for its caller no
// longer than its bound, then ends as the line's kind says: a dial that
// nobody answers is a bad line (exit code 1), a listening line that nobody
// calls ends the door as a lost carrier does (exit code 0), after the
// minutes the drop file leaves the caller or the line's own time-out.
enum class AbsentEnd { Dials, Listens, PtyWaits };

struct AbsentCallerCase {
    const char* name;
    AbsentEnd end;
    std::string options; // after the link
    std::string minutesLeft;
    int exitCode;
    double fewestSeconds, mostSeconds;
    std::string report; // on standard error, after "vellamore: VELLAMORE_COM1: "
};

void PrintTo(const AbsentCallerCase& c, std::ostream* out) { *out << c.name; }

class AbsentCaller : public SerialLine, public ::testing::WithParamInterface<AbsentCallerCase> {};

TEST_P(AbsentCaller, EndsTheDoorWithinItsBound)
{
    const AbsentCallerCase& c = GetParam();
    WriteCall("19200", true, c.minutesLeft);
    BlackHoleOnLoopback blackHole;
    const std::string where =
        "127.0.0.1:" + std::to_string(c.end == AbsentEnd::Dials ? blackHole.port() : FreeLoopbackPort());
    const std::string setting = c.end == AbsentEnd::PtyWaits
                                    ? "pty" + c.options
                                    : (c.end == AbsentEnd::Dials ? "tcp:" : "listen:") + where + c.options;
    ProgramRun run = tree_.Run({tree_.ConfigPath()});
    run.environment["VELLAMORE_COM1"] = setting;
    run.fakeTime = "@2026-12-22 10:47:00";
    run.timeout = std::chrono::milliseconds(static_cast<long>(c.mostSeconds * 1000) + 30000);
    const auto start = std::chrono::steady_clock::now();
    const ProgramResult result = RunVellamore(run);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
    EXPECT_GE(seconds, c.fewestSeconds);
    EXPECT_LE(seconds, c.mostSeconds);
    const std::string report = "vellamore: VELLAMORE_COM1: " +
                               (c.end == AbsentEnd::Dials ? "link \"" + setting + "\": cannot connect to " + where + ": " : "") +
                               c.report + "\n";
    EXPECT_NE(result.standardError.find(report), std::string::npos) << result.standardError;
    std::printf("%s: the door ended after %.2f s\n", c.name, seconds);
    ExpectNodeFileUntouched();
}

constexpr const char* NoCaller = "no caller came, so the line has no carrier";

INSTANTIATE_TEST_SUITE_P(
    SerialLine, AbsentCaller,
    ::testing::Values(
        AbsentCallerCase{"ADialToABlackHole", AbsentEnd::Dials, "", "60", 1, 4.5, 10.0, "no answer within 5 s"},
        AbsentCallerCase{"ADialToABlackHoleWithATimeout", AbsentEnd::Dials, ",timeout=1", "60", 1, 0.9, 4.0,
                         "no answer within 1 s"},
        AbsentCallerCase{"AListeningLineForACallOfOneMinute", AbsentEnd::Listens, "", "1", 0, 59.0, 70.0, NoCaller},
        AbsentCallerCase{"AListeningLineWithATimeout", AbsentEnd::Listens, ",timeout=2", "60", 0, 1.9, 6.0, NoCaller},
        AbsentCallerCase{"AListeningLineWithATimeoutAndTelnet", AbsentEnd::Listens, ",telnet,timeout=2", "60", 0, 1.9,
                         6.0, NoCaller},
        AbsentCallerCase{"AListeningLineForACallWithNoMinutesLeft", AbsentEnd::Listens, "", "0", 0, 0.0, 4.0,
                         NoCaller},
        AbsentCallerCase{"AListeningLineForACallPastItsTime", AbsentEnd::Listens, "", "-5", 0, 0.0, 4.0, NoCaller},
        AbsentCallerCase{"APtyNobodyOpensWithATimeout", AbsentEnd::PtyWaits, ",timeout=2", "60", 0, 1.9, 6.0, NoCaller},
        AbsentCallerCase{"APtyNobodyOpensForACallWithNoMinutesLeft", AbsentEnd::PtyWaits, "", "0", 0, 0.0, 4.0,
                         NoCaller}),
    NameOfCase);

// A local call (rate 0) has no caller to wait for: on a listening line the
// door runs at once as a local call does and gives the time back.
TEST_F(SerialLine, ALocalCallOnAListeningLineWaitsForNoCaller)
{
    WriteCall("0");
    ProgramRun run = tree_.Run({tree_.ConfigPath()});
    run.environment["VELLAMORE_COM1"] = "listen:127.0.0.1:" + std::to_string(FreeLoopbackPort());
    run.fakeTime = "@2026-12-22 10:47:00";
    const ProgramResult result = RunVellamore(run);
    EXPECT_FALSE(result.timedOut) << "the door waited for a caller";
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardError.find(NoCaller), std::string::npos) << result.standardError;
    ExpectTimeGivenBack();
}

TEST_F(SerialLine, ABadLinkSettingIsReportedOnStandardError)
{
    WriteCall();
    const ProgramResult result = RunDoor("tcp:nowhere");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.standardError.find("VELLAMORE_COM1: bad link \"tcp:nowhere\": expected tcp:HOST:PORT"),
              std::string::npos)
        << result.standardError;
    ExpectNodeFileUntouched();
}

} // namespace
