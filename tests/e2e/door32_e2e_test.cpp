// A BBS that accepts a telnet caller and hands the door the connected socket
// through DOOR32.SYS: the door takes the caller from the handle alone.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/bbs_tree.h"
#include "tests/support/door_call.h"
#include "tests/support/dosbox_run.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_caller.h"

namespace {

constexpr int Node = 3;

// A whole ANSI call on a telnet line: the door's options come first.
std::string TelnetAnsiCall() { return TelnetOpening + AnsiCall(); }

std::vector<std::string> UserInfo() { return NumberedUserInfo("10:15", "20"); }

// DOOR32.SYS as a BBS writes it for a telnet caller on `handle`.
std::string Door32Sys(const std::string& handle)
{
    return JoinCrLf({"2", handle, "115200", "Vellamore Test BBS 1.0", "12", "JOHN SMITH", "Johnny", "100", "59", "1",
                     std::to_string(Node)});
}

// DOOR.SYS for the same caller on COM1.
std::string DoorSys()
{
    return DoorSys(DoorSysCall{.rate = "115200", .node = Node, .minutesLeft = "59", .alias = "Johnny"});
}

// The BBS's side of a TCP call: a listening socket, a caller who dials it,
// and the accepted connection, which the door inherits.
class TcpCall {
public:
    explicit TcpCall(std::vector<CallerStep> script)
    {
        // The accepted end has no close-on-exec: the door is started with it.
        const LoopbackPair pair = ConnectOnLoopback();
        accepted_ = pair.accepted;
        caller_ = ScriptedCaller::OnDescriptor(pair.dialed, std::move(script));
    }

    int Handle() const { return accepted_; }

    // The BBS takes the line back and hangs up; the caller reads to the end.
    std::string HangUp()
    {
        close(accepted_);
        caller_->Finish();
        return caller_->Received();
    }

private:
    int accepted_ = -1;
    std::unique_ptr<ScriptedCaller> caller_;
};


class Door32 : public ::testing::Test {
protected:
    ProgramResult RunDoor(const std::map<std::string, std::string>& environment = {})
    {
        ProgramRun run = tree_.Run({tree_.ConfigPath()});
        run.fakeTime = "@2026-12-22 10:47:00";
        for (const auto& [name, value] : environment)
            run.environment[name] = value;
        return RunVellamore(run);
    }

    BbsTree tree_;
};

TEST_F(Door32, ATelnetCallerOnTheInheritedSocketGetsWhatAGapCallerGetsAndTheTimeBack)
{
    tree_.WriteUserInfo(Node, UserInfo());
    tree_.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree_.WriteDropFile("DOOR.SYS", DoorSys());
    TcpCall gapCall({Answer("RIPSCRIP015410")});
    const ProgramResult gapResult = RunDoor({{"VELLAMORE_COM1", "fd:" + std::to_string(gapCall.Handle()) + ",telnet"}});
    const std::string gapReceived = gapCall.HangUp();
    ASSERT_EQ(gapResult.exitCode, 0) << gapResult.standardError;

    tree_.WriteUserInfo(Node, UserInfo());
    tree_.WriteConfig({"DOOR32", "R:\\DROP\\", "SYSOP", "", "0"});
    TcpCall call({Answer("RIPSCRIP015410")});
    tree_.WriteDropFile("door32.sys", Door32Sys(std::to_string(call.Handle())));
    const ProgramResult result = RunDoor();
    const std::string received = call.HangUp();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(received, TelnetAnsiCall());
    EXPECT_EQ(received, gapReceived);
    std::vector<std::string> expected = UserInfo();
    expected[7] = "52";
    EXPECT_EQ(tree_.UserInfoLines(Node), expected);
    const ScreenImage screen = tree_.Screen();
    ASSERT_TRUE(screen.valid());
    EXPECT_TRUE(screen.RowBlank(24, 7));
    EXPECT_TRUE(screen.RowBlank(25, 7));
}

TEST_F(Door32, ACom1SettingTakesThePlaceOfTheHandle)
{
    tree_.WriteUserInfo(Node, UserInfo());
    tree_.WriteConfig({"DOOR32", "R:\\DROP\\", "SYSOP", "", "0"});
    tree_.WriteDropFile("DOOR32.SYS", Door32Sys("999"));
    auto caller = ScriptedCaller::WaitingForTheDoor({Answer("RIPSCRIP015410")});
    const ProgramResult result = RunDoor({{"VELLAMORE_COM1", caller->Setting()}});
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    const std::string received = caller->Received();
    EXPECT_EQ(received, AnsiCall());
    EXPECT_EQ(tree_.UserInfoLines(Node)[7], "52");
}

// Synchronet hands over a socket of its own that has telnet taken off (and
// escapes what the door writes): its DOOR32.SYS, with no COM1 setting, as
// Synchronet 3.21e wrote it, only the handle made this call's. The caller
// gets no telnet negotiation, which would reach him as text.
TEST_F(Door32, SynchronetsOwnSocketCarriesThePlainCall)
{
    constexpr int SynchronetNode = 1;
    tree_.WriteUserInfo(SynchronetNode, UserInfo());
    tree_.WriteConfig({"DOOR32", "R:\\DROP\\", "SYSOP", "", "0"});
    TcpCall call({Answer("RIPSCRIP015410")});
    std::string file = Fixture("real-bbs/synchronet-3.21e/node1-1-door32-socket-readme/DOOR32.SYS");
    const std::size_t line2 = file.find('\n') + 1;
    file.replace(line2, file.find('\n', line2) - line2, std::to_string(call.Handle()));
    tree_.WriteDropFile("DOOR32.SYS", file);
    const ProgramResult result = RunDoor();
    const std::string received = call.HangUp();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(received, AnsiCall());
    EXPECT_EQ(tree_.UserInfoLines(SynchronetNode)[7], "52");
}

TEST_F(Door32, AHandleThatIsNoSocketIsReportedAndNothingIsWritten)
{
    tree_.WriteUserInfo(Node, UserInfo());
    tree_.WriteConfig({"DOOR32", "R:\\DROP\\", "SYSOP", "", "0"});
    // Descriptor 0 is the door's standard input, a pipe.
    tree_.WriteDropFile("door32.sys", Door32Sys("0"));
    const ProgramResult result = RunDoor();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    const ScreenImage screen = tree_.Screen();
    ASSERT_TRUE(screen.valid());
    EXPECT_EQ(screen.Row(1), "\xFE ERROR: Handle 0 in R:\\DROP\\DOOR32.SYS is not an open socket!");
    for (int row = 2; row <= 25; ++row)
        EXPECT_EQ(screen.Row(row), "") << "row " << row;
    EXPECT_TRUE(screen.RowBlank(24, 7));
    EXPECT_EQ(ReadFile(tree_.UserInfoPath(Node)), JoinCrLf(UserInfo()));
    EXPECT_FALSE(FileExistsOnHost(tree_.TempFilePath(Node)));
}

// A BBS that gives the door the caller's socket as its standard error too,
// through DOOR32.SYS or as fd:N: a run-time error of the give-back (the
// node's directory is missing) puts neither the report's copy nor the
// missing-path note on the caller's line.
TEST_F(Door32, AStandardErrorThatIsTheCallersSocketGetsNothingMeantForTheSysop)
{
    for (const bool handedDown : {true, false}) {
        SCOPED_TRACE(handedDown ? "DOOR32.SYS" : "fd:N,telnet");
        BbsTree tree;
        TcpCall call({});
        const std::string handle = std::to_string(call.Handle());
        ProgramRun run = tree.Run({tree.ConfigPath()});
        if (handedDown) {
            tree.WriteConfig({"DOOR32", "R:\\DROP\\", "SYSOP", "", "0"});
            tree.WriteDropFile("door32.sys", Door32Sys(handle));
        } else {
            tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
            tree.WriteDropFile("DOOR.SYS", DoorSys());
            run.environment["VELLAMORE_COM1"] = "fd:" + handle + ",telnet";
        }
        run.command = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&" + handle, VELLAMORE_BINARY};
        const ProgramResult result = RunVellamore(run);
        const std::string received = call.HangUp();

        EXPECT_EQ(result.exitCode, 3);
        EXPECT_EQ(result.standardOutput.rfind("Runtime error 003 at ", 0), 0u) << result.standardOutput;
        EXPECT_EQ(received, TelnetAnsiCall());
    }
}

// The same file on DOS, where a handle means nothing: comm type 1 names the
// port, as it does on Linux, and a telnet handle is a file the door cannot use.
std::string DosUserInfo(const BbsTree& tree)
{
    const std::string upper = tree.NodeDirectory(Node) + "/USERINFO.DAT";
    return ReadFile(FileExistsOnHost(upper) ? upper : tree.UserInfoPath(Node));
}

TEST(Door32OnDos, ASerialCallerOnCom1GetsTheWholeCallAndTheTimeBack)
{
    BbsTree tree;
    tree.WriteUserInfo(Node, UserInfo());
    tree.WriteConfig({"DOOR32", "R:\\DROP\\", "SYSOP", "", "0"});
    std::vector<std::string> lines = SplitCrLf(Door32Sys("1"));
    lines[0] = "1";
    tree.WriteDropFile("DOOR32.SYS", JoinCrLf(lines));
    auto caller = ScriptedCaller::WaitingForTheDoor({Answer("RIPSCRIP015410")});
    DosboxRun run;
    run.driveR = tree.root();
    run.arguments = {"R:\\DOOR.CFG"};
    run.callerPort = ListenPort(caller->Setting());
    const DosboxResult result = RunInDosbox(run);
    caller->Finish();

    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(caller->Received(), AnsiCall());
    EXPECT_EQ(SplitCrLf(DosUserInfo(tree)).at(7), "52");
}

TEST(Door32OnDos, ATelnetHandleIsReportedAsAFileTheDoorCannotRead)
{
    BbsTree tree;
    tree.WriteUserInfo(Node, UserInfo());
    tree.WriteConfig({"DOOR32", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteDropFile("DOOR32.SYS", Door32Sys("5"));
    DosboxRun run;
    run.driveR = tree.root();
    run.arguments = {"R:\\DOOR.CFG"};
    const DosboxResult result = RunInDosbox(run);

    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_TRUE(result.screen.valid()) << result.log;
    EXPECT_EQ(result.screen.Row(1), "\xFE ERROR reading from file: R:\\DROP\\DOOR32.SYS!");
    EXPECT_TRUE(result.screen.RowBlank(24, 7));
    EXPECT_EQ(DosUserInfo(tree), JoinCrLf(UserInfo()));
}

} // namespace
