// The door in a session whose controlling terminal is a pty, as a BBS run
// from a shell or its telnet server starts it: in a background process
// group it ends by itself, never stopped by job control and never touching
// the terminal; with the caller's pty as standard input, output and error
// (WWIV's STDIO mode) the caller gets the door's bytes and nothing that is
// meant for the sysop.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>

#include "tests/support/bbs_tree.h"
#include "tests/support/door_call.h"
#include "tests/support/pty_session.h"

namespace {

constexpr const char* FakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
const std::vector<std::string> OldNode = NumberedUserInfo("10:15", "20");
const std::vector<std::string> NewNode = NumberedUserInfo("10:15", "52");

enum class SetUp { LocalCall, CallerOnCom1, LocalLogon, MissingConfig, MissingNodeDirectory };

struct SessionCase {
    const char* name;
    SetUp setUp;
    std::optional<std::string> screen; // VELLAMORE_SCREEN; none: not set
    std::string com1;                  // VELLAMORE_COM1; empty: not set
    bool background;
    bool errorOnTerminal;
    bool stopOnBackgroundWrite;
    int exitCode;
    bool nodeGivenBack;
    std::string standardError;    // exactly, when standard error has a pipe of its own
    std::optional<std::string> terminal; // exactly what the pty got; none: not checked
};

struct SessionOutcome {
    SessionResult result;
    std::vector<std::string> node;
    std::string config;
};

SessionOutcome RunCase(const SessionCase& c)
{
    BbsTree tree;
    if (c.setUp != SetUp::MissingConfig)
        tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    if (c.setUp != SetUp::MissingNodeDirectory)
        tree.WriteUserInfo(1, OldNode);
    tree.WriteDropFile("DOOR.SYS", DoorSys(c.setUp == SetUp::LocalCall ? DoorSysCall{.comPort = "COM0:", .rate = "0"}
                                                                        : DoorSysCall{}));
    SessionRun run;
    run.arguments = {VELLAMORE_BINARY, tree.ConfigPath()};
    if (c.setUp == SetUp::LocalLogon)
        run.arguments.push_back("/L");
    run.environment = {"PATH=/usr/bin:/bin",
                       "TERM=xterm",
                       "LC_ALL=C",
                       "VELLAMORE_DRIVE_R=" + tree.root(),
                       std::string("LD_PRELOAD=") + FakeTimeLibrary,
                       "FAKETIME=@2026-12-22 10:47:00",
                       "FAKETIME_DONT_FAKE_MONOTONIC=1",
                       "FAKETIME_NO_CACHE=1"};
    if (c.screen)
        run.environment.push_back("VELLAMORE_SCREEN=" + *c.screen);
    if (!c.com1.empty())
        run.environment.push_back("VELLAMORE_COM1=" + c.com1);
    run.background = c.background;
    run.errorOnTerminal = c.errorOnTerminal;
    run.stopOnBackgroundWrite = c.stopOnBackgroundWrite;
    SessionOutcome outcome{RunInPtySession(run), {}, tree.ConfigPath()};
    if (c.setUp != SetUp::MissingNodeDirectory)
        outcome.node = tree.UserInfoLines(1);
    return outcome;
}

// Every case runs for seconds (the title, the RIP probe): side by side.
void RunCases(const std::vector<SessionCase>& cases)
{
    std::vector<std::future<SessionOutcome>> runs;
    for (const SessionCase& c : cases)
        runs.push_back(std::async(std::launch::async, [c] { return RunCase(c); }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SessionCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const SessionOutcome outcome = runs[i].get();
        const SessionResult& result = outcome.result;
        EXPECT_EQ(result.stoppedBy, 0) << "stopped by job control";
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
        if (c.setUp != SetUp::MissingNodeDirectory) {
            EXPECT_EQ(outcome.node, c.nodeGivenBack ? NewNode : OldNode);
        }
        std::string error = c.standardError;
        if (const auto at = error.find("{cfg}"); at != std::string::npos)
            error.replace(at, 5, outcome.config);
        EXPECT_EQ(result.standardError, error);
        if (c.terminal) {
            std::string terminal = *c.terminal;
            if (const auto at = terminal.find("{cfg}"); at != std::string::npos)
                terminal.replace(at, 5, outcome.config);
            EXPECT_EQ(result.terminal, terminal);
        }
        EXPECT_FALSE(result.settingsBefore.empty());
        EXPECT_EQ(result.settingsAfter, result.settingsBefore) << "the terminal's settings";
    }
}

TEST(BbsSession, InABackgroundProcessGroupTheDoorEndsByItselfAndLeavesTheTerminalAlone)
{
    const std::string Background = "vellamore: VELLAMORE_SCREEN=tty, but the door runs in the background of its "
                                   "terminal: nothing is drawn\n";
    const std::vector<SessionCase> cases = {
        {"VELLAMORE_SCREEN=none", SetUp::LocalCall, "none", "", true, false, false, 0, true, "", ""},
        {"the default screen", SetUp::LocalCall, std::nullopt, "", true, false, false, 0, true, "", ""},
        {"VELLAMORE_SCREEN=tty", SetUp::LocalCall, "tty", "", true, false, false, 0, true, Background, ""},
        // No key is read from the terminal: the name prompt finds no input.
        {"a local logon", SetUp::LocalLogon, std::nullopt, "", true, false, false, 0, false,
         "* Local Logon\n* Please enter your name: ", ""},
        // With tostop a background write to the terminal would stop the door.
        {"tostop, a set-up error on the terminal", SetUp::MissingConfig, std::nullopt, "", true, true, true, 0, false,
         "", "* ERROR: Unable to open file '{cfg}'!\r\n"},
        {"tostop, VELLAMORE_SCREEN=none", SetUp::LocalCall, "none", "", true, true, true, 0, true, "", ""},
        {"a stdio link on the terminal", SetUp::CallerOnCom1, std::nullopt, "stdio", true, false, false, 1, false,
         "vellamore: VELLAMORE_COM1: link \"stdio\": standard input is the door's terminal, and the door runs in "
         "the background of it\n",
         ""},
    };
    RunCases(cases);
}

TEST(BbsSession, InTheForegroundTheDefaultScreenIsDrawnOnTheTerminal)
{
    const SessionCase c = {"the default screen", SetUp::LocalCall, std::nullopt, "", false, false, false, 0, true, "",
                           std::nullopt};
    const SessionOutcome outcome = RunCase(c);
    EXPECT_TRUE(outcome.result.ended);
    EXPECT_EQ(outcome.result.exitCode, 0);
    EXPECT_NE(outcome.result.terminal.find("Vellamore"), std::string::npos) << outcome.result.terminal;
    EXPECT_EQ(outcome.node, NewNode);
}

// The caller on a pty of his own as standard input and output, while the
// sysop's terminal controls the door: the local screen is drawn there, and
// the caller gets exactly the call's bytes.
TEST(BbsSession, AStdioCallerOnHisOwnPtyLeavesTheControllingTerminalToTheLocalScreen)
{
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteUserInfo(1, OldNode);
    tree.WriteDropFile("DOOR.SYS", DoorSys(DoorSysCall{}));
    for (const char* screen : {"tty", ""}) {
        SCOPED_TRACE(*screen ? "VELLAMORE_SCREEN=tty" : "the default screen");
        tree.WriteUserInfo(1, OldNode);
        SessionRun run;
        run.arguments = {VELLAMORE_BINARY, tree.ConfigPath()};
        run.environment = {"PATH=/usr/bin:/bin",
                           "TERM=xterm",
                           "LC_ALL=C",
                           "VELLAMORE_DRIVE_R=" + tree.root(),
                           "VELLAMORE_COM1=stdio",
                           std::string("LD_PRELOAD=") + FakeTimeLibrary,
                           "FAKETIME=@2026-12-22 10:47:00",
                           "FAKETIME_DONT_FAKE_MONOTONIC=1",
                           "FAKETIME_NO_CACHE=1"};
        if (*screen)
            run.environment.push_back(std::string("VELLAMORE_SCREEN=") + screen);
        run.callerOnOwnPty = true;
        const SessionResult result = RunInPtySession(run);

        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, 0) << result.standardError;
        EXPECT_EQ(result.standardError, "");
        EXPECT_EQ(result.caller, AnsiCall());
        EXPECT_NE(result.terminal.find("Vellamore"), std::string::npos) << "the local screen is not drawn";
        EXPECT_EQ(tree.UserInfoLines(1), NewNode);
        EXPECT_EQ(result.settingsAfter, result.settingsBefore) << "the terminal's settings";
    }
}

// The caller's pty as all three standard streams: the caller gets exactly
// what a call sends, for a normal run, a set-up error (the port is never
// opened: nothing) and a run-time error of the give-back (no report, no
// note of the missing directory).
TEST(BbsSession, AStdioCallerWhoseStandardErrorIsHisLineGetsTheDoorsBytesOnly)
{
    const std::vector<SessionCase> cases = {
        {"a normal run", SetUp::CallerOnCom1, std::nullopt, "stdio", false, true, false, 0, true, "", AnsiCall()},
        {"a set-up error", SetUp::MissingConfig, std::nullopt, "stdio", false, true, false, 0, false, "", ""},
        {"a run-time error", SetUp::MissingNodeDirectory, std::nullopt, "stdio", false, true, false, 3, false, "",
         AnsiCall()},
    };
    RunCases(cases);
}

} // namespace
