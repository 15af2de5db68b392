// The Windows door under Wine, run as Windows BBSes run it and held against
// the Linux door: the same call gives the caller the same bytes, the node
// file the same time back and the screen the same image.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <unistd.h>

#include "tests/support/bbs_tree.h"
#include "tests/support/case_names.h"
#include "tests/support/door_call.h"
#include "tests/support/door_cases.h"
#include "tests/support/door_waits.h"
#include "tests/support/loopback.h"
#include "tests/support/option_cases.h"
#include "tests/support/process_waits.h"
#include "tests/support/scripted_caller.h"
#include "tests/support/silent_name_server.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/wine_run.h"

namespace {

constexpr int Node = 3;
constexpr const char* DoorTime = "@2026-12-22 10:47:00";

std::vector<std::string> UserInfo() { return NumberedUserInfo("10:15", "20"); }

// DOOR32.SYS as a BBS writes it for a telnet caller on `handle`.
std::string Door32Sys(const std::string& handle)
{
    return JoinCrLf({"2", handle, "115200", "Vellamore Test BBS 1.0", "12", "JOHN SMITH", "Johnny", "100", "59", "1",
                     std::to_string(Node)});
}

void WriteDoor32Tree(const BbsTree& tree)
{
    tree.WriteUserInfo(Node, UserInfo());
    tree.WriteConfig({"DOOR32", "R:\\DROP\\", "SYSOP", "", "0"});
}

// What a run left: the exit code and output, the caller's bytes, the node
// file and the screen.
struct CallSeen {
    ProgramResult result;
    std::string received;
    std::vector<std::string> userInfo;
    ScreenImage screen;
};

// The Linux door on the socket a Linux BBS accepted and handed down.
CallSeen LinuxDoor32Call(const std::vector<CallerStep>& script)
{
    BbsTree tree;
    WriteDoor32Tree(tree);
    const LoopbackPair pair = ConnectOnLoopback();
    auto caller = ScriptedCaller::OnDescriptor(pair.dialed, script);
    tree.WriteDropFile("door32.sys", Door32Sys(std::to_string(pair.accepted)));
    ProgramRun run = tree.Run({tree.ConfigPath()});
    run.fakeTime = DoorTime;
    CallSeen seen;
    seen.result = RunVellamore(run);
    close(pair.accepted);
    caller->Finish();
    seen.received = caller->Received();
    seen.userInfo = tree.UserInfoLines(Node);
    seen.screen = tree.Screen();
    return seen;
}

// The Windows door started by the test BBS with the caller's socket: the
// BBS and the door of the width under test, or the BBS of `bbs` starting
// the door program `door`; at the test's time of day, or at the real one
// (`fakeTime` false).
CallSeen WindowsDoor32Call(const std::vector<CallerStep>& script, const WindowsWidth& bbs = WindowsUnderTest(),
                           const std::string& door = WindowsUnderTest().door, bool fakeTime = true)
{
    BbsTree tree;
    WriteDoor32Tree(tree);
    auto caller = ScriptedCaller::DialingTheDoor(script);
    ProgramRun run = WineBbsRunOf(bbs, door, tree, static_cast<uint16_t>(ListenPort(caller->Setting())), "DOOR32.SYS",
                                  Door32Sys("{HANDLE}"), {"R:\\DOOR.CFG"});
    if (fakeTime)
        run.fakeTime = DoorTime;
    CallSeen seen;
    seen.result = RunVellamore(run);
    caller->Finish();
    seen.received = caller->Received();
    seen.userInfo = tree.UserInfoLines(Node);
    seen.screen = tree.Screen();
    return seen;
}

TEST(WindowsDoor, ACallerOnTheInheritedSocketGetsTheLinuxDoorsBytesAndTheTimeBack)
{
    const std::vector<CallerStep> script = {Answer("RIPSCRIP015410")};
    auto linuxCall = std::async(std::launch::async, [&script] { return LinuxDoor32Call(script); });
    const CallSeen windows = WindowsDoor32Call(script);
    const CallSeen linux = linuxCall.get();

    ASSERT_EQ(linux.result.exitCode, 0) << linux.result.standardError;
    EXPECT_EQ(windows.result.exitCode, 0) << windows.result.standardError;
    EXPECT_EQ(windows.result.standardError, "");
    EXPECT_EQ(windows.result.standardOutput, "");
    // The door's bytes, then the BBS's own on the line the door left open.
    EXPECT_EQ(windows.received, TelnetOpening + AnsiCall() + BackAtTheBbs);
    EXPECT_EQ(windows.received, linux.received + BackAtTheBbs);
    std::vector<std::string> expected = UserInfo();
    expected[7] = "52";
    EXPECT_EQ(windows.userInfo, expected);
    EXPECT_EQ(windows.userInfo, linux.userInfo);
    ASSERT_TRUE(windows.screen.valid());
    EXPECT_EQ(windows.screen.bytes, linux.screen.bytes);
}

// A 32-bit door on a 64-bit Windows BBS: the BBS duplicates the caller's
// socket into a 32-bit process, and the door works the line as it does for
// a BBS of its own width. (Run with the 64-bit programs only: the 32-bit
// Windows has no 64-bit BBS.) At the real time of day: faketime in a
// 32-bit process that a 64-bit Wine process starts sometimes hangs it on a
// busy machine, so the minutes given back are only seen to change.
TEST(WindowsDoor, The64BitBbsHandsTheCallersSocketToThe32BitDoor)
{
    const std::vector<CallerStep> script = {Answer("RIPSCRIP015410")};
    const CallSeen windows = WindowsDoor32Call(script, Windows64, Windows32.door, false);

    EXPECT_EQ(windows.result.exitCode, 0) << windows.result.standardError;
    EXPECT_EQ(windows.result.standardError, "");
    EXPECT_EQ(windows.received, TelnetOpening + AnsiCall() + BackAtTheBbs);
    const std::vector<std::string> before = UserInfo();
    ASSERT_EQ(windows.userInfo.size(), before.size());
    for (std::size_t line = 0; line < before.size(); ++line) {
        if (line != 7) {
            EXPECT_EQ(windows.userInfo[line], before[line]) << "line " << line + 1;
        }
    }
    EXPECT_NE(windows.userInfo[7], before[7]) << "the minutes of the call are given back";
    ASSERT_TRUE(windows.screen.valid());
}

// A BBS that gives the door the caller's socket as its standard error too:
// a run-time error of the give-back (the node's directory is missing) puts
// neither the report's copy nor the missing-path note on the caller's line.
TEST(WindowsDoor, AStandardErrorThatIsTheCallersSocketGetsNothingMeantForTheSysop)
{
    BbsTree tree;
    tree.WriteConfig({"DOOR32", "R:\\DROP\\", "SYSOP", "", "0"});
    auto caller = ScriptedCaller::DialingTheDoor({});
    ProgramRun run = WineBbsRun(tree, static_cast<uint16_t>(ListenPort(caller->Setting())), "DOOR32.SYS",
                                Door32Sys("{HANDLE}"), {"R:\\DOOR.CFG"}, true);
    run.fakeTime = DoorTime;
    const ProgramResult result = RunVellamore(run);
    caller->Finish();

    EXPECT_EQ(result.exitCode, 3) << result.standardError;
    EXPECT_EQ(result.standardOutput.rfind("Runtime error 003 at ", 0), 0u) << result.standardOutput;
    EXPECT_EQ(caller->Received(), TelnetOpening + AnsiCall() + BackAtTheBbs);
}

TEST(WindowsDoor, ACallerWhoHangsUpDuringTheTitleEndsTheCallAsOnLinux)
{
    const std::vector<CallerStep> script = {Answer("RIPSCRIP015410"),
                                            CallerStep{"Vellamore 1.00", 0, "", {}, true}};
    auto linuxCall = std::async(std::launch::async, [&script] { return LinuxDoor32Call(script); });
    const CallSeen windows = WindowsDoor32Call(script);
    const CallSeen linux = linuxCall.get();

    EXPECT_EQ(windows.result.exitCode, linux.result.exitCode) << windows.result.standardError;
    EXPECT_EQ(windows.result.standardOutput, linux.result.standardOutput);
    EXPECT_EQ(windows.userInfo, linux.userInfo);
    ASSERT_TRUE(windows.screen.valid());
    EXPECT_EQ(windows.screen.bytes, linux.screen.bytes);
}

// The Windows door's options are the Linux door's, read the same way; its
// help leaves the settings to the README, and it has no --check. Its
// standard output and error are text, with CR LF line ends.
std::string WithCrLf(const std::string& text)
{
    std::string converted;
    for (char ch : text)
        converted += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    return converted;
}

TEST(WindowsDoor, TakesTheLinuxDoorsOptions)
{
    std::vector<OptionCase> cases = SharedOptionCases();
    cases.push_back({{"--check", "R:\\DOOR.CFG"}, 1, "",
                     "vellamore: --check is the Linux program's; the Windows program has no check yet\n"});
    std::vector<std::future<ProgramResult>> runs;
    std::vector<std::unique_ptr<BbsTree>> trees;
    for (const OptionCase& c : cases) {
        trees.push_back(std::make_unique<BbsTree>());
        const ProgramRun run = WineDoorRun(*trees.back(), c.arguments);
        runs.push_back(std::async(std::launch::async, [run] { return RunVellamore(run); }));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const OptionCase& c = cases[i];
        SCOPED_TRACE(c.arguments[0]);
        const ProgramResult result = runs[i].get();
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.standardOutput.rfind(WithCrLf(c.standardOutputStart), 0), 0u) << result.standardOutput;
        EXPECT_EQ(result.standardError, WithCrLf(c.standardError));
    }
}

TEST(WindowsDoor, AHandleThatIsNoSocketIsReportedAndNothingIsWritten)
{
    BbsTree tree;
    WriteDoor32Tree(tree);
    // Handle 0 is no handle at all.
    tree.WriteDropFile("door32.sys", Door32Sys("0"));
    ProgramRun run = WineDoorRun(tree, {"R:\\DOOR.CFG"});
    run.fakeTime = DoorTime;
    const ProgramResult result = RunVellamore(run);

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    const ScreenImage screen = tree.Screen();
    ASSERT_TRUE(screen.valid());
    EXPECT_EQ(screen.Row(1), "\xFE ERROR: Handle 0 in R:\\DROP\\DOOR32.SYS is not an open socket!");
    for (int row = 2; row <= 25; ++row)
        EXPECT_EQ(screen.Row(row), "") << "row " << row;
    EXPECT_EQ(ReadFile(tree.UserInfoPath(Node)), JoinCrLf(UserInfo()));
    EXPECT_FALSE(FileExistsOnHost(tree.TempFilePath(Node)));
}

// A configuration file that cannot be opened, among them DOS's device names,
// which are no files: the set-up message on the screen, and with no console
// to show it, on standard error as well.
TEST(WindowsDoor, AConfigurationFileThatIsADeviceOrMissingIsReportedOnTheScreenAndStandardError)
{
    for (const char* name : {"R:\\MISSING.CFG", "NUL", "CON", "R:\\DROP\\NUL"}) {
        SCOPED_TRACE(name);
        BbsTree tree;
        MakeDirectories(tree.DropDirectory());
        ProgramRun run = WineDoorRun(tree, {name});
        run.fakeTime = DoorTime;
        const ProgramResult result = RunVellamore(run);
        const std::string message = "\xFE ERROR: Unable to open file '" + std::string(name) + "'!";
        EXPECT_EQ(result.exitCode, 0) << "ended by signal " << result.endingSignal << ", timed out " << result.timedOut
                                      << "\n" << result.standardError;
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, message + "\r\n");
        const ScreenImage screen = tree.Screen();
        ASSERT_TRUE(screen.valid());
        EXPECT_EQ(screen.Row(1), message);
    }
}

// Standard output and standard error into one log, as a BBS keeps it: the
// run-time report is there once, after the set-up messages.
TEST(WindowsDoor, OneLogOfStandardOutputAndErrorGetsTheReportOnce)
{
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    MakeDirectories(tree.NodeDirectory(1));
    ProgramRun run = WineDoorRun(tree, {"R:\\DOOR.CFG", "/L"});
    run.fakeTime = DoorTime;
    run.standardInput = "JOHN SMITH\r\n";
    run.errorIntoOutput = true;
    const ProgramResult result = RunVellamore(run);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.standardOutput, "\xFE Local Logon\r\n\xFE Please enter your name: JOHN SMITH\r\n"
                                     "Runtime error 002 at 0001:0003.\r\n");
}

// A line of the door's own: it dials the caller, or waits for the caller to dial it.
struct OwnSocket {
    const char* name;
    bool doorDials;
};

void PrintTo(const OwnSocket& socket, std::ostream* out) { *out << socket.name; }

class WindowsDoorOnItsOwnSocket : public ::testing::TestWithParam<OwnSocket> {};

TEST_P(WindowsDoorOnItsOwnSocket, GivesTheCallerTheWholeCallAndTheNodeItsTime)
{
    BbsTree tree;
    tree.WriteUserInfo(Node, UserInfo());
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteDropFile("DOOR.SYS", DoorSys(DoorSysCall{.node = Node}));
    const std::vector<CallerStep> script = {Answer("RIPSCRIP015410")};
    auto caller = GetParam().doorDials ? ScriptedCaller::WaitingForTheDoor(script)
                                       : ScriptedCaller::DialingTheDoor(script);
    ProgramRun run = WineDoorRun(tree, {"R:\\DOOR.CFG"});
    run.fakeTime = DoorTime;
    run.environment["VELLAMORE_COM1"] = caller->Setting();
    const ProgramResult result = RunVellamore(run);
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(caller->Received(), AnsiCall());
    EXPECT_EQ(tree.UserInfoLines(Node)[7], "52");
}

INSTANTIATE_TEST_SUITE_P(WindowsDoor, WindowsDoorOnItsOwnSocket,
                         ::testing::Values(OwnSocket{"Tcp", true}, OwnSocket{"Listen", false}), NameOfCase);

// A dial whose host name goes to a name server that never answers, with
// the resolver's own patience far beyond the dial's (Wine looks names up
// through the system's resolver): the lookup gives up at the dial's bound.
TEST(WindowsDoor, ADialWhoseNameIsNeverAnsweredEndsAtTheDialsBound)
{
    SilentNameServer server;
    ASSERT_TRUE(server.Ready()) << "no loopback address took UDP port 53 (the tests run as root)";
    BbsTree tree;
    tree.WriteUserInfo(Node, UserInfo());
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteDropFile("DOOR.SYS", DoorSys(DoorSysCall{.node = Node}));
    ProgramRun run = WineDoorRun(tree, {"R:\\DOOR.CFG"});
    const std::string setting = "tcp:caller.vellamore.test:23,timeout=2";
    run.environment["VELLAMORE_COM1"] = setting;
    server.PointAtMe(tree, run);
    const ProgramResult result = RunVellamore(run);

    EXPECT_TRUE(server.WaitForQuery(std::chrono::milliseconds(0))) << "the door never asked the name server";
    EXPECT_FALSE(result.timedOut) << "the lookup outlasted the dial's bound";
    EXPECT_EQ(result.exitCode, 1) << result.standardError;
    EXPECT_NE(result.standardError.find("VELLAMORE_COM1: link \"" + setting +
                                        "\": cannot resolve caller.vellamore.test:23: no answer within 2 s"),
              std::string::npos)
        << result.standardError;
    EXPECT_EQ(tree.UserInfoLines(Node), UserInfo());
}

// A listening line for a call past its time (DOOR.SYS gives -5 minutes left)
// waits for no caller: the door ends as when the caller hangs up.
TEST(WindowsDoor, AListeningLineForACallPastItsTimeWaitsNoTime)
{
    BbsTree tree;
    tree.WriteUserInfo(Node, UserInfo());
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteDropFile("DOOR.SYS", DoorSys(DoorSysCall{.node = Node, .minutesLeft = "-5"}));
    ProgramRun run = WineDoorRun(tree, {"R:\\DOOR.CFG"});
    run.fakeTime = DoorTime;
    run.environment["VELLAMORE_COM1"] = "listen:127.0.0.1:" + std::to_string(FreeLoopbackPort());
    const ProgramResult result = RunVellamore(run);

    EXPECT_FALSE(result.timedOut) << "the door waited for a caller";
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_NE(result.standardError.find("VELLAMORE_COM1: no caller came, so the line has no carrier"), std::string::npos)
        << result.standardError;
    EXPECT_EQ(tree.UserInfoLines(Node), UserInfo());
}

// Two runs on one node at once (a misconfigured BBS) give back one after
// the other, held apart by the lock file's LockFileEx lock: the node file
// is never lost, and each run gives its minutes.
TEST(WindowsDoor, TwoRunsOnTheSameNodeAtOnceGiveBackOneAfterTheOther)
{
    constexpr int Pairs = 6;
    std::vector<std::unique_ptr<BbsTree>> trees;
    std::vector<std::future<ProgramResult>> runs;
    for (int pair = 0; pair < Pairs; ++pair) {
        trees.push_back(std::make_unique<BbsTree>());
        const BbsTree& tree = *trees.back();
        tree.WriteUserInfo(1, UserInfo());
        tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
        for (int run = 0; run < 2; ++run)
            runs.push_back(std::async(std::launch::async, [&tree] {
                ProgramRun local = WineDoorRun(tree, {"R:\\DOOR.CFG", "/L"});
                local.fakeTime = DoorTime;
                local.standardInput = "JOHN SMITH\r\n";
                return RunVellamore(local);
            }));
    }
    for (int pair = 0; pair < Pairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        for (int run = 0; run < 2; ++run) {
            const ProgramResult result = runs[2 * pair + run].get();
            EXPECT_EQ(result.exitCode, 0) << result.standardOutput << result.standardError;
        }
        const BbsTree& tree = *trees[pair];
        ASSERT_TRUE(FileExistsOnHost(tree.UserInfoPath(1)));
        EXPECT_FALSE(FileExistsOnHost(tree.TempFilePath(1)));
        // Given back twice, or once when both read the file before either
        // replaced it.
        const std::vector<std::string> lines = tree.UserInfoLines(1);
        EXPECT_TRUE(lines == NumberedUserInfo("10:15", "84") || lines == NumberedUserInfo("10:15", "52")) << JoinCrLf(lines);
    }
}

// The node file keeps the name the BBS gave it, in whatever case the tree
// spells its directories and the file; a temporary file left in small
// letters by an earlier run is emptied and goes with the rename.
TEST(WindowsDoor, TheNodeFileKeepsItsNameInAMixedCaseTree)
{
    ExpectNodeDirectoriesAfterGiveBack(MixedCaseNodeTrees(), [](const BbsTree& tree) {
        tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
        ProgramRun local = WineDoorRun(tree, {"R:\\DOOR.CFG", "/L"});
        local.fakeTime = DoorTime;
        local.standardInput = "JOHN SMITH\r\n";
        return RunVellamore(local);
    });
}

// Another door on the same node, played by the test BBS: it holds the node
// directory's lock whole (as while it replaces a file there) or shared (as
// while it opens one), or holds the node file open as a reader. A lock held
// throughout the door's run fails the step that waited, after the wait's
// bound of 5 s, with access denied, and the node file stays; a lock let go
// once the door sleeps in its wait for it, or a reader of the old file,
// lets the door give the time back, leaving no file behind.
TEST(WindowsDoor, AnotherDoorOnTheNodeIsWaitedForWithinTheBoundAndNeverLosesTheNodeFile)
{
    enum class Holds { Whole, Shared, NodeFileOpen };
    enum class Until { TheDoorEnds, TheDoorWaits };
    struct Case {
        const char* name;
        Holds holds;
        Until until;
        int exitCode;
        const char* report;
    };
    const std::vector<Case> cases = {
        {"whole throughout: the open of userinfo.dat fails", Holds::Whole, Until::TheDoorEnds, 5,
         "Runtime error 005 at 0001:0003.\r\n"},
        {"shared throughout: the create of tnew.dat fails", Holds::Shared, Until::TheDoorEnds, 5,
         "Runtime error 005 at 0001:0004.\r\n"},
        {"whole, let go while the door waits", Holds::Whole, Until::TheDoorWaits, 0, ""},
        {"the node file open to a reader", Holds::NodeFileOpen, Until::TheDoorEnds, 0, ""},
    };
    std::vector<std::unique_ptr<BbsTree>> trees;
    std::vector<std::string> releases;
    std::vector<std::future<ProgramResult>> holders, doors;
    std::vector<std::future<void>> letGo;
    for (const Case& c : cases) {
        trees.push_back(std::make_unique<BbsTree>());
        const BbsTree& tree = *trees.back();
        tree.WriteUserInfo(1, UserInfo());
        tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
        const std::string marker = tree.HostPath("held");
        releases.push_back(tree.HostPath("release"));
        const ProgramRun holder = c.holds == Holds::NodeFileOpen
                                      ? WineOpenHolderRun(tree, tree.UserInfoPath(1), releases.back(), marker)
                                      : WineLockHolderRun(tree, tree.NodeDirectory(1), releases.back(), marker,
                                                          c.holds == Holds::Shared);
        holders.push_back(std::async(std::launch::async, [holder] { return RunVellamore(holder); }));
        ASSERT_TRUE(WaitForFile(marker)) << c.name;
        doors.push_back(std::async(std::launch::async, [&tree] {
            ProgramRun local = WineDoorRun(tree, {"R:\\DOOR.CFG", "/L"});
            local.fakeTime = DoorTime;
            local.standardInput = "JOHN SMITH\r\n";
            return RunVellamore(local);
        }));
        if (c.until == Until::TheDoorWaits) {
            // The door's only sleep before its give-back is its wait for the lock.
            letGo.push_back(std::async(std::launch::async, [&tree, release = releases.back()] {
                const std::string drive = WindowsPath(tree.root());
                WaitUntil([&drive] {
                    const int door = DoorOnDrive(drive);
                    return door > 0 && SleepsInAWait(door);
                });
                WriteFile(release, "");
            }));
        }
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const ProgramResult result = doors[i].get();
        WriteFile(releases[i], "");
        EXPECT_EQ(holders[i].get().exitCode, 0);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.standardOutput << result.standardError;
        EXPECT_EQ(result.standardOutput, c.report);
        std::vector<std::string> expected = UserInfo();
        if (c.exitCode == 0)
            expected[7] = "52";
        EXPECT_EQ(trees[i]->UserInfoLines(1), expected);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(trees[i]->NodeDirectory(1)))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"VELLAMOR.LCK", "userinfo.dat"}));
    }
    for (std::future<void>& released : letGo)
        released.get();
}

// A node left by a door ended between the two name changes of its rewrite:
// the new file whole under its temporary name, the old one perhaps still
// under the erase's name aside. The next call finishes that rewrite (on to
// the whole new file, or back to the old one when the new one was cut) and
// gives back its own minutes on top; no aside copy is left behind.
TEST(WindowsDoor, ANodeLeftBetweenTheEraseAndTheRenameIsFinishedByTheNextCall)
{
    const std::string whole = JoinCrLf(NumberedUserInfo("10:15", "52"));
    struct Case {
        std::string name;
        std::string temp;
        bool aside;
        std::string minutes;
        std::string note;
    };
    const Case cases[] = {
        {"whole new file", whole, false, "84", "tnew.dat became userinfo.dat"},
        {"whole new file, old one aside", whole, true, "84", "tnew.dat became userinfo.dat"},
        {"cut new file, old one aside", whole.substr(0, 50), true, "52", "the old userinfo.dat put back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BbsTree tree;
        tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
        tree.WriteUserInfo(1, UserInfo());
        const std::string aside = tree.UserInfoPath(1) + ".4242.del";
        if (c.aside)
            ASSERT_EQ(std::rename(tree.UserInfoPath(1).c_str(), aside.c_str()), 0);
        else
            std::remove(tree.UserInfoPath(1).c_str());
        WriteFile(tree.TempFilePath(1), c.temp);
        ProgramRun local = WineDoorRun(tree, {"R:\\DOOR.CFG", "/L"});
        local.fakeTime = DoorTime;
        local.standardInput = "JOHN SMITH\r\n";
        const ProgramResult result = RunVellamore(local);
        EXPECT_EQ(result.exitCode, 0) << result.standardOutput << result.standardError;
        // The old file's name went with it: the node file is named anew.
        EXPECT_EQ(NodeFile(tree, 1), JoinCrLf(NumberedUserInfo("10:15", c.minutes)));
        EXPECT_FALSE(FileExistsOnHost(tree.TempFilePath(1)));
        EXPECT_FALSE(FileExistsOnHost(aside));
        EXPECT_NE(result.standardError.find("vellamore: node 1: rewrite cut short "), std::string::npos)
            << result.standardError;
        EXPECT_NE(result.standardError.find(c.note), std::string::npos) << result.standardError;
    }
}

// The cases that the DOS and the Linux door share (the seven drop-file
// families, the local logon, the set-up errors, Ctrl-C); the break key is
// the DOS BIOS's, which Windows has not.
std::vector<DoorCase> WindowsCases()
{
    std::vector<DoorCase> cases;
    for (const DoorCase& c : SharedDoorCases())
        if (!c.ctrlBreak)
            cases.push_back(c);
    return cases;
}

class WindowsAndLinux : public ::testing::TestWithParam<DoorCase> {};

TEST_P(WindowsAndLinux, GiveTheSameRun)
{
    const DoorCase& c = GetParam();
    auto linuxRun = std::async(std::launch::async, [&c] {
        return RunDoorCase(c, [](const BbsTree& tree, const std::vector<std::string>& arguments) {
            return tree.Run(arguments);
        });
    });
    const CaseRun windows = RunDoorCase(c, WineDoorRun);
    const CaseRun linux = linuxRun.get();

    EXPECT_EQ(linux.exitCode, c.exitCode) << HowItEnded(linux) << linux.log;
    EXPECT_EQ(windows.exitCode, c.exitCode) << HowItEnded(windows) << windows.log;
    EXPECT_EQ(windows.standardOutput, linux.standardOutput);
    EXPECT_EQ(windows.received, linux.received);
    EXPECT_EQ(windows.userInfo, linux.userInfo);
    if (!c.line8.empty()) {
        const std::vector<std::string> lines = SplitCrLf(windows.userInfo);
        ASSERT_GE(lines.size(), 8u) << windows.log;
        EXPECT_EQ(lines[7], c.line8);
    }
    if (c.titleAfterQuery > 0) {
        EXPECT_TRUE(WaitedFor(windows.titleAfterQuery, c.titleAfterQuery));
    }
    ASSERT_TRUE(linux.screen.valid());
    ASSERT_TRUE(windows.screen.valid()) << windows.log;
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(windows.screen.Row(row), linux.screen.Row(row)) << "row " << row;
    EXPECT_EQ(windows.screen.bytes, linux.screen.bytes) << "characters and attributes";
}

INSTANTIATE_TEST_SUITE_P(SharedCases, WindowsAndLinux, ::testing::ValuesIn(WindowsCases()), NameOfCase);

// The Windows door's local screen on a console: Wine's, drawn in a tmux pane.
class WindowsConsole : public ::testing::Test {
protected:
    void StartLocalLogon()
    {
        ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
        tree_.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
        tree_.WriteUserInfo(1, UserInfo());
        PaneDoor door;
        door.command = WineDoorCommand();
        door.environment = WineEnvironment(tree_);
        door.arguments = {"R:\\DOOR.CFG", "/L"};
        // Wine's console sends a Ctrl-C to the terminal's whole process group
        // as SIGINT as well: the pane's shell lives on to save the exit code.
        door.before = "trap : INT";
        door.afterwards = SaveExitCode(exitFile());
        pane_.StartDoor(door, tree_.HostPath("door.sh"));
        ASSERT_TRUE(pane_.WaitFor("Please enter your name:")) << pane_.Plain();
    }

    std::string exitFile() const { return tree_.HostPath("exit-code"); }
    std::string ExitCode() const
    {
        if (!WaitForFile(exitFile()))
            return "never ended";
        std::string code = ReadFile(exitFile());
        while (!code.empty() && code.back() == '\n')
            code.pop_back();
        return code;
    }
    // Ctrl-C at the pane until the door has ended, pressed again now and
    // then: one that Wine's console has not passed on is not the door's.
    std::string ExitCodeAfterCtrlC()
    {
        constexpr auto PressAgainAfter = std::chrono::seconds(1);
        auto pressed = std::chrono::steady_clock::now() - PressAgainAfter;
        pane_.WaitUntil([&] {
            if (FileExistsOnHost(exitFile()) && !ReadFile(exitFile()).empty())
                return true;
            if (std::chrono::steady_clock::now() - pressed >= PressAgainAfter) {
                pane_.Press("C-c");
                pressed = std::chrono::steady_clock::now();
            }
            return false;
        });
        return ExitCode();
    }
    // Row `row` (1-based) of the pane.
    std::string Row(int row)
    {
        const std::vector<std::string> rows = SplitLines(pane_.Plain());
        return row <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row - 1)] : "";
    }

    static std::vector<std::string> SplitLines(const std::string& text)
    {
        std::vector<std::string> lines(1);
        for (char ch : text) {
            if (ch == '\n')
                lines.emplace_back();
            else
                lines.back().push_back(ch);
        }
        return lines;
    }

    BbsTree tree_;
    TmuxPane pane_;
};

TEST_F(WindowsConsole, ShowsTheTitleAndTheStatusRowsAndLeavesTheCursorOnPcRow24)
{
    StartLocalLogon();
    pane_.Type("JOHN SMITH");
    ASSERT_TRUE(pane_.WaitFor("giving back the minutes")) << pane_.Plain();
    EXPECT_EQ(Row(1).rfind(Title + Notice, 0), 0u) << Row(1);
    EXPECT_EQ(Row(24).rfind(" JOHN SMITH ", 0), 0u) << Row(24);
    EXPECT_EQ(Row(25).rfind(" Security Level: ", 0), 0u) << Row(25);

    EXPECT_EQ(ExitCode(), "0");
    EXPECT_EQ(pane_.Cursor(), "1,24");
    EXPECT_NE(tree_.UserInfoLines(1)[7], "20");
}

TEST_F(WindowsConsole, CtrlCAtTheLogonPromptEndsTheDoorWithExitCode255AndNoTimeBack)
{
    StartLocalLogon();
    pane_.Press("J O H N");
    // The keys echoed: the door reads its console, its handler in place.
    ASSERT_TRUE(pane_.WaitFor("Please enter your name: JOHN")) << pane_.Plain();

    EXPECT_EQ(ExitCodeAfterCtrlC(), "255");
    EXPECT_EQ(tree_.UserInfoLines(1), UserInfo());
}

} // namespace
