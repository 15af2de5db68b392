// The door as a BBS of several nodes runs it: a settings file that keeps the
// command line short, the node of a drop file that names none, two nodes at
// once with one log, and --check on good and broken set-ups.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/bbs_tree.h"
#include "tests/support/case_names.h"
#include "tests/support/door_call.h"
#include "tests/support/loopback.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_caller.h"

namespace {

// The clock each call starts with, 32 minutes after the logon time 10:15 in the node files; that
// gap is the gain the tests expect, 20 + 32 = 52 minutes. With the @ form the clock runs on from
// this moment, so seconds in the log may differ. Changing the time means changing the 52 of
// GivenBack and the log pattern too.
constexpr char CallTime[] = "@2026-12-22 10:47:00";

std::vector<std::string> UserInfo() { return NumberedUserInfo("10:15", "20"); }

// The node file after a good call. It starts from UserInfo and changes one line, so comparing
// whole files also shows that the door kept the others.
std::vector<std::string> GivenBack()
{
    std::vector<std::string> lines = UserInfo();
    lines[7] = "52";
    return lines;
}

// CHAIN.TXT as WWIV writes it for a node-2 caller: no node in it.
std::string ChainTxt() { return Fixture("real-bbs/wwiv-node2/chain.txt"); }

// Gives the run back by value, not yet started, so that a test can still set or erase environment
// entries before it calls RunVellamore.
ProgramRun CallRun(const BbsTree& tree, const std::vector<std::string>& arguments)
{
    ProgramRun run = tree.Run(arguments);
    run.fakeTime = CallTime;
    return run;
}

// Every file of a tree with its bytes and mode: what --check must leave as it was.
std::map<std::string, std::string> Snapshot(const std::string& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Zeroed first, so that a failing lstat gives mode 0 and not a chance value.
        struct stat status{};
        // lstat does not follow a symbolic link, so a file replaced by a link to it changes the
        // mode text. The mode holds the file type besides the permissions.
        lstat(entry.path().c_str(), &status);
        std::string value = std::to_string(status.st_mode);
        if (entry.is_regular_file())
            value += ":" + ReadFile(entry.path());
        // Keyed by path: a file that was added, removed or renamed makes two snapshots unequal, as
        // do changed bytes or permissions. Times are not recorded, so a rewrite with the same
        // bytes passes unseen.
        files[entry.path().string()] = value;
    }
    return files;
}

// CHAIN.TXT names no node, so the settings alone decide which node file gets the minutes. The
// settings file says 3 in both cases; the second case sets 2 in the environment and must see node
// 2 changed and node 3 left alone.
TEST(SettingsFile, ACallTakesTheSettingsOfTheFileBesideItsConfigurationAndTheEnvironmentWins)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        // The node whose file must hold 52 afterwards.
        int node;
    };
    const std::vector<Case> cases = {
        {"the file's node", {}, 3},
        {"the environment's node", {{"VELLAMORE_NODE", "2"}}, 2},
    };
    for (const Case& c : cases) {
        BbsTree tree;
        // All three files exist and start alike, so minutes given to the wrong node show up as a
        // changed file.
        for (int node : {1, 2, 3})
            tree.WriteUserInfo(node, UserInfo());
        tree.WriteConfig({"WWIV", "R:\\DROP\\", "SYSOP", "", "0"});
        tree.WriteDropFile("chain.txt", ChainTxt());
        // Made before the settings file, which has to contain this caller's Setting().
        auto caller = ScriptedCaller::WaitingForTheDoor({Answer("RIPSCRIP015410")});
        // A Linux editor's LF, a DOS editor's CR LF, a comment and a blank line.
        WriteFile(tree.HostPath("vellamore.ini"), "# Vellamore on this BBS\nVELLAMORE_DRIVE_R=" + tree.root() +
                                                      "\r\n\nVELLAMORE_COM1=" + caller->Setting() +
                                                      "\nVELLAMORE_NODE=3\n");
        ProgramRun run = CallRun(tree, {tree.ConfigPath()});
        // An environment entry would win over the file, so it has to go for the file's drive line
        // to be put to the test.
        run.environment.erase("VELLAMORE_DRIVE_R");
        for (const auto& [name, value] : c.environment)
            run.environment[name] = value;
        const ProgramResult result = RunVellamore(run);
        caller->Finish();

        EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.standardError;
        EXPECT_EQ(caller->Received(), AnsiCall()) << c.name;
        // For the case of node 3, files 1 and 2 must still say 20 and only file 3 says 52.
        for (int node : {1, 2, 3})
            EXPECT_EQ(tree.UserInfoLines(node), node == c.node ? GivenBack() : UserInfo()) << c.name << ", node " << node;
    }
}

// A bad line ends the run with exit code 1 before the node file is touched, and the complaint goes
// to standard error only. The rest of the set-up has a drop file and a node file, so the settings
// line is what stops the door.
TEST(SettingsFile, ALineItCannotTakeIsABadSettingNamedWithTheFileAndLine)
{
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"an unknown name", "# the door\nVELLAMORE_NODES=2\n", "vellamore.ini:2: unknown setting VELLAMORE_NODES"},
        {"the name of the file itself", "VELLAMORE_SETTINGS=/etc/other.ini\n",
         "vellamore.ini:1: unknown setting VELLAMORE_SETTINGS"},
        {"a line that is no setting", "VELLAMORE_NODE=2\r\nnode two\r\n", "vellamore.ini:2: not a setting"},
        {"a blank before the name", "  VELLAMORE_NODE=2\n", "vellamore.ini:1: not a setting"},
        {"a value the setting cannot take", "VELLAMORE_NODE=256\n",
         "vellamore.ini:1: VELLAMORE_NODE: bad setting \"256\": expected a node number from 1 to 255"},
    };
    for (const Case& c : cases) {
        BbsTree tree;
        tree.WriteUserInfo(1, UserInfo());
        tree.WriteConfig({"WWIV", "R:\\DROP\\", "SYSOP", "", "0"});
        tree.WriteDropFile("chain.txt", ChainTxt());
        WriteFile(tree.HostPath("vellamore.ini"), c.file);
        const ProgramResult result = RunVellamore(CallRun(tree, {tree.ConfigPath()}));

        EXPECT_EQ(result.exitCode, 1) << c.name;
        // Only a part of the output is compared, because the directory in front of vellamore.ini
        // belongs to this tree.
        EXPECT_NE(result.standardError.find(c.message), std::string::npos) << c.name << ": " << result.standardError;
        EXPECT_EQ(result.standardOutput, "") << c.name;
        EXPECT_EQ(tree.UserInfoLines(1), UserInfo()) << c.name;
    }
}

// A settings file that is named explicitly must exist, or the run ends with exit code 1 and gives
// no minutes. A missing vellamore.ini beside the configuration is no error: the RunLog tests write
// none and their calls go through.
TEST(SettingsFile, TheFileThatVellamoreSettingsNamesMustBeThere)
{
    BbsTree tree;
    tree.WriteUserInfo(1, UserInfo());
    tree.WriteConfig({"WWIV", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteDropFile("chain.txt", ChainTxt());
    ProgramRun run = CallRun(tree, {tree.ConfigPath()});
    run.environment["VELLAMORE_SETTINGS"] = tree.HostPath("missing.ini");
    const ProgramResult result = RunVellamore(run);

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.standardError.find("cannot read the settings file " + tree.HostPath("missing.ini")),
              std::string::npos)
        << result.standardError;
    EXPECT_EQ(tree.UserInfoLines(1), UserInfo());
}

// Two callers at once, on nodes 1 and 2 of one BBS, each door with its own
// drop directory and one log: each node gets its own caller's minutes, and
// the log one whole line for each run.
TEST(RunLog, TwoNodesAtOnceGetTheirOwnMinutesAndALineEach)
{
    BbsTree tree;
    tree.WriteUserInfo(1, UserInfo());
    tree.WriteUserInfo(2, UserInfo());
    const std::string log = tree.HostPath("vellamore.log");
    std::vector<std::unique_ptr<ScriptedCaller>> callers;
    // Declared after the tree and the callers, so destroyed before them: the future of std::async
    // waits for its run when destroyed, and no door is still running when its caller or its files
    // go away.
    std::vector<std::future<ProgramResult>> runs;
    for (int node : {1, 2}) {
        const std::string drop = "node" + std::to_string(node);
        MakeDirectories(tree.HostPath(drop));
        WriteFile(tree.HostPath(drop + "/chain.txt"), ChainTxt());
        const std::string config = tree.HostPath(drop + ".cfg");
        WriteFile(config, JoinCrLf({"WWIV", "R:\\" + drop + "\\", "SYSOP", "", "0"}));
        callers.push_back(ScriptedCaller::WaitingForTheDoor({Answer("RIPSCRIP015410")}));
        ProgramRun run = CallRun(tree, {config});
        run.environment["VELLAMORE_COM1"] = callers.back()->Setting();
        // Needed because CHAIN.TXT names no node: without it the minutes of both callers would go
        // to node 1.
        run.environment["VELLAMORE_NODE"] = std::to_string(node);
        run.environment["VELLAMORE_LOG"] = log;
        // launch::async gives each run a thread at once; a deferred run would start only at get(),
        // and the two doors would never overlap. The lambda copies the run, since the local one
        // ends with this pass of the loop.
        runs.push_back(std::async(std::launch::async, [run] { return RunVellamore(run); }));
    }
    for (auto& run : runs) {
        const ProgramResult result = run.get();
        EXPECT_EQ(result.exitCode, 0) << result.standardError;
    }
    for (auto& caller : callers) {
        caller->Finish();
        EXPECT_EQ(caller->Received(), AnsiCall());
    }
    EXPECT_EQ(tree.UserInfoLines(1), GivenBack());
    EXPECT_EQ(tree.UserInfoLines(2), GivenBack());

    const std::string lines = ReadFile(log);
    for (int node : {1, 2}) {
        // The line must start at the beginning of the log or behind a line end and must have its
        // own line end, so two mixed lines do not match. One digit of the seconds is left open
        // because the clock runs on, and the text after tcp: because it differs for each caller.
        const std::regex line("(^|\n)2026-12-22 10:47:0[0-9] node=" + std::to_string(node) +
                              " caller=\"Lee Second\" drop=CHAIN.TXT line=COM1=tcp:[^ ]+ minutes=20->52 "
                              "exit=0 \"minutes given back\"\n");
        EXPECT_TRUE(std::regex_search(lines, line)) << lines;
    }
    // Together with the two matches this rules out a third line or a stray line end.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
}

// The first run has no drop file: it still exits with 0, and the log line is what tells the
// reason. The second run has a drop file but a log path in a directory that does not exist: the
// caller gets the full call and the node its minutes, and standard error carries a note.
TEST(RunLog, SaysWhyARunEndedAndALogThatCannotBeWrittenNeverStopsTheCall)
{
    BbsTree tree;
    tree.WriteUserInfo(1, UserInfo());
    tree.WriteConfig({"WWIV", "R:\\DROP\\", "SYSOP", "", "0"});
    const std::string log = tree.HostPath("vellamore.log");

    ProgramRun missingDropFile = CallRun(tree, {tree.ConfigPath()});
    missingDropFile.environment["VELLAMORE_LOG"] = log;
    EXPECT_EQ(RunVellamore(missingDropFile).exitCode, 0);
    // Inside the quoted reason the log writes each backslash twice, so R:\DROP becomes R:\\DROP
    // there, which takes four in this literal.
    EXPECT_NE(ReadFile(log).find(" node=1 caller=\"\" drop=none line=local minutes=unchanged exit=0 "
                                 "\"set-up error: ERROR: R:\\\\DROP\\\\CHAIN.TXT not found!\"\n"),
              std::string::npos)
        << ReadFile(log);

    tree.WriteDropFile("chain.txt", ChainTxt());
    auto caller = ScriptedCaller::WaitingForTheDoor({Answer("RIPSCRIP015410")});
    ProgramRun run = CallRun(tree, {tree.ConfigPath()});
    run.environment["VELLAMORE_COM1"] = caller->Setting();
    run.environment["VELLAMORE_LOG"] = tree.HostPath("no such directory/vellamore.log");
    const ProgramResult result = RunVellamore(run);
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(caller->Received(), AnsiCall());
    EXPECT_EQ(tree.UserInfoLines(1), GivenBack());
    EXPECT_NE(result.standardError.find("vellamore: VELLAMORE_LOG: cannot write the log " +
                                        tree.HostPath("no such directory/vellamore.log") + ": "),
              std::string::npos)
        << result.standardError;
}

// --check with a connected socket for the caller's line, as a BBS hands it
// over: everything found is shown, no byte reaches the socket and the tree
// stays as it was.
TEST(SetUpCheck, AGoodSetUpIsShownWithWhereEachSettingCameFromAndNothingIsTouched)
{
    BbsTree tree;
    tree.WriteUserInfo(2, UserInfo());
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteDropFile("door.sys", Fixture("real-bbs/wwiv-node2/door.sys"));
    // The log lies inside the tree, so the comparison of snapshots would also catch a check that
    // creates it.
    WriteFile(tree.HostPath("vellamore.ini"), "VELLAMORE_LOG=" + tree.HostPath("vellamore.log") + "\n");
    const LoopbackPair line = ConnectOnLoopback();
    const auto before = Snapshot(tree.root());

    ProgramRun run = CallRun(tree, {"--check", tree.ConfigPath()});
    run.environment["VELLAMORE_COM1"] = "fd:" + std::to_string(line.accepted);
    const ProgramResult result = RunVellamore(run);
    // The check has ended by now, so closing this end lets the read below see the end of the
    // stream; with it still open, the read would wait forever when no byte was sent.
    close(line.accepted);

    EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
    // The elements of a braced list in a range-for must all have one type, hence the plain texts
    // wrapped in std::string. The 48 minutes come from the drop file and the 20 from the node
    // file; they are separate values.
    for (const std::string& shown :
         {"VELLAMORE_COM1=fd:" + std::to_string(line.accepted) + "  (environment)",
          "VELLAMORE_LOG=" + tree.HostPath("vellamore.log") + "  (" + tree.HostPath("vellamore.ini") + ":1)",
          std::string("Drop file: DOOR.SYS"), std::string("caller: Lee Second"), std::string("minutes left: 48"),
          std::string("node: 2 (named by the drop file)"), "Line: COM1 = fd:" + std::to_string(line.accepted),
          "Node file: r:\\wc30\\wcwork\\node2\\userinfo.dat (" + tree.UserInfoPath(2) + ")",
          std::string("line 7 (the logon time): 10:15"), std::string("line 8 (the minutes): 20"),
          std::string("No problem found: a call would work.")})
        EXPECT_NE(result.standardOutput.find(shown), std::string::npos) << shown << " in:\n" << result.standardOutput;
    EXPECT_EQ(Snapshot(tree.root()), before);
    char byte = 0;
    // A result of 0 is the end of the stream; a byte sent by the door would give 1.
    EXPECT_EQ(read(line.dialed, &byte, 1), 0) << "a byte reached the caller's line";
    close(line.dialed);
}

// A node whose rewrite was cut short between the erase and the rename: a
// whole TNEW.DAT is the rewrite the door finishes at the next call, no
// problem; a cut one leaves the node without its file.
TEST(SetUpCheck, ANodeWhoseRewriteWasCutShortIsShownAsTheDoorWouldFindIt)
{
    struct Case {
        const char* name;
        std::string temporaryFile;
        int exitCode;
        std::string shown;
    };
    const std::string whole = JoinCrLf(UserInfo());
    // The whole file needs no mending by the sysop, so the check exits with 0. Half of its bytes
    // cannot be finished, so the missing USERINFO.DAT is reported and the exit code is 1.
    const std::vector<Case> cases = {
        {"a whole TNEW.DAT", whole, 0, "the door finishes the rewrite that was cut short first"},
        {"a TNEW.DAT cut short", whole.substr(0, whole.size() / 2), 1,
         "Problem: r:\\wc30\\wcwork\\node2\\userinfo.dat is missing: the call would end with run-time error 2"},
    };
    for (const Case& c : cases) {
        BbsTree tree;
        tree.WriteUserInfo(2, UserInfo());
        // With this file gone and TNEW.DAT present, the directory looks as it does between the
        // erase and the rename.
        std::filesystem::remove(tree.UserInfoPath(2));
        WriteFile(tree.NodeDirectory(2) + "/TNEW.DAT", c.temporaryFile);
        tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
        tree.WriteDropFile("door.sys", Fixture("real-bbs/wwiv-node2/door.sys"));
        ProgramRun run = CallRun(tree, {"--check", tree.ConfigPath()});
        // A check without a line for the caller reports that as a problem, which would spoil the
        // case that expects exit code 0.
        run.environment["VELLAMORE_COM1"] = "stdio";
        const auto before = Snapshot(tree.root());
        const ProgramResult result = RunVellamore(run);

        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ":\n" << result.standardOutput;
        EXPECT_NE(result.standardOutput.find(c.shown), std::string::npos) << c.name << ":\n" << result.standardOutput;
        // The check only tells what the door would do: TNEW.DAT must still be there under its own
        // name.
        EXPECT_EQ(Snapshot(tree.root()), before) << c.name;
    }
}

// One way to spoil a working set-up. breakIt may change the files of the tree, the arguments and
// the environment; problem is a text the report must then contain.
struct BrokenSetUp {
    const char* name;
    std::function<void(BbsTree&, ProgramRun&)> breakIt;
    std::string problem;
};

// googletest finds this by the argument's type and prints the case's name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const BrokenSetUp& c, std::ostream* out) { *out << c.name; }

class SetUpCheckOf : public ::testing::TestWithParam<BrokenSetUp> {};

TEST_P(SetUpCheckOf, ABrokenSetUpNamesTheProblemAndItsMendAndTouchesNothing)
{
    const BrokenSetUp& c = GetParam();
    BbsTree tree;
    tree.WriteUserInfo(2, UserInfo());
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteDropFile("door.sys", Fixture("real-bbs/wwiv-node2/door.sys"));
    ProgramRun run = CallRun(tree, {"--check", tree.ConfigPath()});
    run.environment["VELLAMORE_COM1"] = "stdio";
    // Comes after the run is built, so that a case can replace its arguments, and before the
    // snapshot, so that the damage itself does not count as a change made by the check.
    c.breakIt(tree, run);
    const auto before = Snapshot(tree.root());

    const ProgramResult result = RunVellamore(run);

    EXPECT_EQ(result.exitCode, 1) << result.standardOutput;
    // The leading line end demands that the word starts a line of its own.
    const std::size_t problem = result.standardOutput.find("\nProblem: ");
    EXPECT_NE(problem, std::string::npos) << result.standardOutput;
    // Searches from the first problem on, so the same words in the part that lists the findings do
    // not count. If no problem was found, the start is npos and this fails as well, without
    // reading past the text.
    EXPECT_NE(result.standardOutput.find(c.problem, problem), std::string::npos)
        << "expected: " << c.problem << "\n" << result.standardOutput;
    EXPECT_EQ(Snapshot(tree.root()), before);
}

// Each case spoils one thing in the set-up of the test above, a GAP door on node 2 with stdio as
// the caller's line. The expected texts often run on into the advice, so rewording a message of
// the door means changing them here.
const std::vector<BrokenSetUp> BrokenSetUps = {
    {"no configuration file", [](BbsTree&, ProgramRun& run) { run.arguments = {"--check", "/no/door.cfg"}; },
     "the door would stop at its start with the message \"ERROR: Unable to open file '/no/door.cfg'!\"; check the "
     "configuration file's name"},
    {"no drop file", [](BbsTree& tree, ProgramRun&) { std::filesystem::remove(tree.HostPath("drop/door.sys")); },
     "the door would stop at its start with the message \"ERROR: R:\\DROP\\DOOR.SYS not found!\"; check line 2"},
    {"a drop file that names no node",
     [](BbsTree& tree, ProgramRun&) {
         // Replaces the DOOR.SYS that names node 2 by a CHAIN.TXT that names none. Node 1 gets a
         // file so that the unnamed node is the trouble, not a missing USERINFO.DAT.
         std::filesystem::remove(tree.HostPath("drop/door.sys"));
         tree.WriteConfig({"WWIV", "R:\\DROP\\", "SYSOP", "", "0"});
         tree.WriteDropFile("chain.txt", ChainTxt());
         tree.WriteUserInfo(1, UserInfo());
     },
     "CHAIN.TXT names no node: these minutes would go to NODE1; set VELLAMORE_NODE"},
    {"no line for the caller", [](BbsTree&, ProgramRun& run) { run.environment.erase("VELLAMORE_COM1"); },
     "VELLAMORE_COM1 is not set: the caller would see nothing; set VELLAMORE_COM1"},
    {"a socket that is not there", [](BbsTree&, ProgramRun& run) { run.environment["VELLAMORE_COM1"] = "fd:250"; },
     "VELLAMORE_COM1=fd:250: descriptor 250 is no open, connected socket here"},
    {"drive R: not mapped",
     [](BbsTree& tree, ProgramRun& run) {
         run.environment.erase("VELLAMORE_DRIVE_R");
         tree.WriteConfig({"GAP", tree.DropDirectory(), "SYSOP", "", "0"});
     },
     "r:\\wc30\\wcwork\\node2\\userinfo.dat: "},
    {"no node directory", [](BbsTree& tree, ProgramRun&) { std::filesystem::remove_all(tree.NodeDirectory(2)); },
     "the call would end with run-time error 3; map drive R:"},
    {"no node file", [](BbsTree& tree, ProgramRun&) { std::filesystem::remove(tree.UserInfoPath(2)); },
     "r:\\wc30\\wcwork\\node2\\userinfo.dat is missing: the call would end with run-time error 2"},
    {"a word on line 8",
     [](BbsTree& tree, ProgramRun&) {
         std::vector<std::string> lines = UserInfo();
         lines[7] = "TWENTY";
         tree.WriteUserInfo(2, lines);
     },
     "line 8 of r:\\wc30\\wcwork\\node2\\userinfo.dat is no number: the call would end with run-time error 106"},
    {"a read-only node file", [](BbsTree& tree, ProgramRun&) { chmod(tree.UserInfoPath(2).c_str(), 0444); },
     "the call would end with run-time error 5"},
    {"a bad setting", [](BbsTree&, ProgramRun& run) { run.environment["VELLAMORE_SCREEN"] = "colour"; },
     "a bad setting: VELLAMORE_SCREEN: bad setting \"colour\""},
};

// Makes one test of each entry, with NameOfCase supplying the name; googletest wants these names
// to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(BbsSetUp, SetUpCheckOf, ::testing::ValuesIn(BrokenSetUps), NameOfCase);

} // namespace
