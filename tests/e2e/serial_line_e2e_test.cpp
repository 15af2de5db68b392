// The door with a caller on COM1: what the caller receives, how the RIP
// answer steers the waits, hang-ups, and the time given back.
#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "tests/support/bbs_tree.h"
#include "tests/support/scripted_caller.h"

namespace {

const std::string Clear = "\x1b[2J";
const std::string LightGreen = "\x1b[0;1;32;40m";
const std::string LightGrey = "\x1b[0;37;40m";
const std::string BlackOnBlack = "\x1b[0;30;40m";
const std::string White = "\x1b[0;1;37;40m";
const std::string Title = "      Vellamore 1.00";
const std::string TelnetOpening("\xff\xfb\x00\xff\xfd\x00\xff\xfb\x03\xff\xfd\x03\xff\xfb\x01", 15);

constexpr int Node = 3;

// The notice after the version number is the door's own wording: it is
// taken from what arrived, up to the next control byte.
std::string NoticeIn(const std::string& received)
{
    const std::size_t start = received.find(Title);
    if (start == std::string::npos)
        return "";
    const std::size_t from = start + Title.size();
    return received.substr(from, received.find_first_of("\x1b\r", from) - from);
}

std::string AnsiCall(const std::string& notice)
{
    return Clear + RipQuery + LightGreen + Title + notice + LightGrey + "\r\n" + LightGreen + BlackOnBlack + Clear +
           White + LightGrey;
}

std::string PlainCall(const std::string& notice) { return "\f" + RipQuery + Title + notice + "\r\n" + "\f"; }

std::vector<std::string> DoorSys(const std::string& rate, bool ansi)
{
    std::vector<std::string> lines(40, "");
    lines[0] = "COM1:";
    lines[1] = rate;
    lines[2] = "N";
    lines[3] = std::to_string(Node);
    lines[9] = "JOHN SMITH";
    lines[10] = "KOTKA";
    lines[14] = "100";
    lines[18] = "60";
    lines[19] = ansi ? "GR" : "NG";
    return lines;
}

std::vector<std::string> UserInfo()
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 18; ++i)
        lines.push_back("line " + std::to_string(i));
    lines[6] = "10:15";
    lines[7] = "20";
    return lines;
}

class SerialLine : public ::testing::Test {
protected:
    void WriteCall(const std::string& rate = "19200", bool ansi = true)
    {
        tree_.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
        tree_.WriteDropFile("DOOR.SYS", JoinCrLf(DoorSys(rate, ansi)));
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

    BbsTree tree_;
};

CallerStep Answer(const std::string& bytes) { return CallerStep{RipQuery, 0, bytes, {}, false}; }
CallerStep Later(double seconds, const std::string& bytes) { return CallerStep{"", seconds, bytes, {}, false}; }

TEST_F(SerialLine, ARipCallerGetsTheTitleInLightGreenAndItsTimeBack)
{
    WriteCall();
    auto caller = ScriptedCaller::WaitingForTheDoor({Answer("RIPSCRIP015410")});
    const ProgramResult result = RunDoor(caller->Setting());
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    const std::string received = caller->Received();
    EXPECT_FALSE(NoticeIn(received).empty());
    EXPECT_EQ(received, AnsiCall(NoticeIn(received)));
    ExpectTimeGivenBack();
}

TEST_F(SerialLine, ACallerWithoutAnsiGetsFormFeedsAndNoColour)
{
    WriteCall("19200", false);
    auto caller = ScriptedCaller::WaitingForTheDoor({Answer("RIPSCRIP015410")});
    const ProgramResult result = RunDoor(caller->Setting());
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    const std::string received = caller->Received();
    EXPECT_EQ(received, PlainCall(NoticeIn(received)));
    ExpectTimeGivenBack();
}

// The title comes no sooner than the caller's answer lets it: the probe's
// wait for a first byte, and the drain of a RIP answer until a quiet second.
// Only the least wait is checked (a busy machine makes a run slower, never
// faster); the exact tick budgets are the unit tests' business.
struct RipAnswerCase {
    const char* name;
    std::string rate;
    std::vector<CallerStep> script;
    double titleAfterAtLeast;
};

TEST_F(SerialLine, TheRipAnswerDecidesWhenTheTitleComes)
{
    const std::vector<RipAnswerCase> cases = {
        {"RIPSCRIP015410: one quiet second drains the answer", "19200", {Answer("RIPSCRIP015410")}, 0.9},
        {"an R answer that goes on keeps the drain going", "19200",
         {Answer("RIPSCRIP"), Later(0.5, "01"), Later(0.5, "54"), Later(0.5, "10")}, 2.3},
        {"lower-case r is no RIP terminal", "19200",
         {Answer("ripscrip"), Later(0.5, "01"), Later(0.5, "54"), Later(0.5, "10")}, 0},
        {"an echo of the query is no answer", "19200", {Answer(RipQuery)}, 0},
        {"no answer at 19200 waits 3 seconds", "19200", {}, 2.8},
        {"no answer at 2400 waits 3 seconds", "2400", {}, 2.8},
        {"no answer at 1200 waits 6 seconds", "1200", {}, 5.8},
    };
    for (const RipAnswerCase& c : cases) {
        WriteCall(c.rate);
        auto caller = ScriptedCaller::WaitingForTheDoor(c.script);
        const ProgramResult result = RunDoor(caller->Setting());
        caller->Finish();

        EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.standardError;
        const std::string received = caller->Received();
        EXPECT_EQ(received, AnsiCall(NoticeIn(received))) << c.name;
        const double query = caller->ArrivalOf(RipQuery);
        const double title = caller->ArrivalOf(Title);
        ASSERT_GE(query, 0) << c.name;
        ASSERT_GE(title, 0) << c.name;
        EXPECT_GE(title - query, c.titleAfterAtLeast) << c.name;
        ExpectTimeGivenBack();
    }
}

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

TEST_F(SerialLine, AListeningDoorTakesTheCallerWhoDialsIn)
{
    WriteCall();
    auto caller = ScriptedCaller::DialingTheDoor({Answer("RIPSCRIP015410")});
    const ProgramResult result = RunDoor(caller->Setting());
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    const std::string received = caller->Received();
    EXPECT_EQ(received, AnsiCall(NoticeIn(received)));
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
    const std::string call = AnsiCall(NoticeIn(received));
    EXPECT_EQ(received, TelnetOpening + Clear + RipQuery + dontTerminalType + call.substr(Clear.size() + RipQuery.size()));
    EXPECT_GE(caller->ArrivalOf(Title) - caller->ArrivalOf(RipQuery), 1.4);
    ExpectTimeGivenBack();
}

TEST_F(SerialLine, AnInheritedSocketCarriesTheCall)
{
    WriteCall();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    fcntl(pair[1], F_SETFD, FD_CLOEXEC);
    auto caller = ScriptedCaller::OnDescriptor(pair[1], {Answer("RIPSCRIP015410")});
    const ProgramResult result = RunDoor("fd:" + std::to_string(pair[0]));
    // The door's copy ended with it; this one keeps the line open until closed.
    close(pair[0]);
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    const std::string received = caller->Received();
    EXPECT_EQ(received, AnsiCall(NoticeIn(received)));
    ExpectTimeGivenBack();
}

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
    EXPECT_EQ(received, AnsiCall(NoticeIn(received)));
    const double query = caller->ArrivalOf(RipQuery);
    const double title = caller->ArrivalOf(Title);
    ASSERT_GE(query, 0);
    ASSERT_GE(title, 0);
    EXPECT_GE(title - query, 2.8);
    ExpectTimeGivenBack();
}

TEST_F(SerialLine, ARealSerialPairCarriesTheCall)
{
    if (access("/usr/bin/socat", X_OK) != 0)
        GTEST_SKIP() << "socat is not installed";
    const std::string doorSide = tree_.HostPath("ttyDoor"), callerSide = tree_.HostPath("ttyCaller");
    const pid_t socat = fork();
    if (socat == 0) {
        const std::string a = "pty,raw,echo=0,link=" + doorSide, b = "pty,raw,echo=0,link=" + callerSide;
        execl("/usr/bin/socat", "socat", "-d", "-d", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 500 && !(FileExistsOnHost(doorSide) && FileExistsOnHost(callerSide)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int line = open(callerSide.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(line, 0);
    termios mode{};
    tcgetattr(line, &mode);
    cfmakeraw(&mode);
    tcsetattr(line, TCSANOW, &mode);

    WriteCall();
    auto caller = ScriptedCaller::OnDescriptor(line, {Answer("RIPSCRIP015410")});
    const ProgramResult result = RunDoor("tty:" + doorSide);
    // socat goes when the door closes its side; the caller then reads the end.
    caller->Finish();
    kill(socat, SIGTERM);
    waitpid(socat, nullptr, 0);

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    const std::string received = caller->Received();
    EXPECT_EQ(received, AnsiCall(NoticeIn(received)));
    EXPECT_GE(caller->ArrivalOf(Title) - caller->ArrivalOf(RipQuery), 0.9);
    ExpectTimeGivenBack();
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

TEST_F(SerialLine, APtyLineNamesItsSlaveAndCarriesTheCall)
{
    WriteCall();
    const std::string config = tree_.ConfigPath();
    auto running = std::async(std::launch::async, [this] { return RunDoor("pty"); });
    std::string slave;
    int line = -1;
    for (int attempt = 0; attempt < 1000 && line < 0; ++attempt) {
        slave = DoorPtySlave(config);
        if (!slave.empty())
            line = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (line < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(line, 0) << "the door's pty never showed";
    auto caller = ScriptedCaller::OnDescriptor(line, {Answer("RIPSCRIP015410")});
    const ProgramResult result = running.get();
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_NE(result.standardError.find("vellamore: COM line on " + slave + "\n"), std::string::npos)
        << result.standardError;
    const std::string received = caller->Received();
    EXPECT_EQ(received, AnsiCall(NoticeIn(received)));
    ExpectTimeGivenBack();
}

TEST_F(SerialLine, OnStandardIoTheCallerHasStandardOutputToItself)
{
    WriteCall();
    ProgramRun run = tree_.Run({tree_.ConfigPath()});
    run.environment["VELLAMORE_COM1"] = "stdio";
    run.fakeTime = "@2026-12-22 10:47:00";
    // The caller stays on line and never answers.
    run.closeStandardInput = false;
    const ProgramResult result = RunVellamore(run);

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, AnsiCall(NoticeIn(result.standardOutput)));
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
