// The command line, the configuration file and the local logon, run as a
// sysop runs the door.
#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <memory>
#include <sys/stat.h>

#include "tests/support/bbs_tree.h"
#include "tests/support/option_cases.h"
#include "tests/support/door_call.h"

namespace {

// Runs the door program as a child process with chosen arguments, input, environment and clock,
// and checks what it leaves behind. A test builds a BbsTree, writes the configuration, drop file
// and node file it needs, gets a ProgramRun from the tree, adjusts it, and hands it to
// RunVellamore. The checks then read the exit code, the two output streams, the dumped screen and
// the node file. Set-up order matters, because the files must be in place before the program
// starts. The screen's messages begin with the CP437 square kept here.
const std::string Square = "\xFE";

// A node file as a list of lines. Index 6 holds the time 10:15 and index 7 the minutes, 20. The
// give-back adds the minutes passed since that time, so tests set a fake clock and read index 7
// afterwards.
std::vector<std::string> NodeOne()
{
    return {"JOHN SMITH", "SPRINGFIELD", "555-0142", "", "", "", "10:15", "20", "", "", "", "", "", "", "", "", "", ""};
}

// What a run that ended by itself must show: exit code 0, a screen dump that can be read, and rows
// 24 and 25 cleared. Reported configuration errors count as such an end too. The ASSERT leaves
// only this helper, so the calling test goes on with its own checks even when the dump is not
// valid.
void ExpectOrderlyEnd(const BbsTree& tree, const ProgramResult& result)
{
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    const ScreenImage screen = tree.Screen();
    ASSERT_TRUE(screen.valid());
    EXPECT_TRUE(screen.RowBlank(24, 7));
    EXPECT_TRUE(screen.RowBlank(25, 7));
}

TEST(Startup, NoArgumentAsksForTheConfigFile)
{
    BbsTree tree;
    const ProgramResult result = RunVellamore(tree.Run({}));
    ExpectOrderlyEnd(tree, result);
    EXPECT_EQ(tree.Screen().Row(1), Square + " ERROR: Config file name not specified on command line!");
    EXPECT_EQ(result.standardOutput, "");
}

// One broken configuration and the report it must give. The message leaves out the leading square,
// which the test puts in front.
struct ConfigCase {
    const char* name;
    std::string content; // the configuration file; "<missing>" for none
    std::string message; // row 1 onward; {cfg} stands for argument 1
};

TEST(Startup, ConfigurationProblemsAreReportedInTheirOwnWords)
{
    const std::vector<ConfigCase> cases = {
        {"missing file", "<missing>", " ERROR: Unable to open file '{cfg}'!"},
        {"empty file", "", " Error in configuration--invalid BBS type ''!"},
        {"type with a trailing blank", "WC \r\nR:\\DROP\\\r\n", " Error in configuration--invalid BBS type 'WC '!"},
        {"unknown type upper-cased", "maximus\r\n", " Error in configuration--invalid BBS type 'MAXIMUS'!"},
        {"line 5 a word", "GAP\r\nR:\\DROP\\\r\nSYSOP\r\n\r\nfast\r\n", " Error in configuration file '{cfg}'!"},
        {"Ctrl-Z in the middle", "GA\x1APX\r\nR:\\DROP\\\r\n", " Error in configuration--invalid BBS type 'GA'!"},
        {"binary garbage", std::string("\x01\x02\xFF\x80\r\n\x00\x00junk\r\n\r\n\r\n\x05\x06\xFFzz", 23),
         " Error in configuration file '{cfg}'!"},
        {"truncated: type only", "GAP", " ERROR: \\DOOR.SYS not found!"},
    };
    for (const ConfigCase& c : cases) {
        BbsTree tree;
        // For "<missing>" nothing is written, so the path handed to the door names no file.
        if (c.content != "<missing>")
            WriteFile(tree.ConfigPath(), c.content);
        const ProgramResult result = RunVellamore(tree.Run({tree.ConfigPath()}));
        ExpectOrderlyEnd(tree, result);
        std::string message = Square + c.message;
        // The path belongs to this case's own tree and is known only now; 5 is the length of
        // "{cfg}".
        if (const auto at = message.find("{cfg}"); at != std::string::npos)
            message.replace(at, 5, tree.ConfigPath());
        EXPECT_EQ(ScreenText(tree.Screen(), 1, 2), message) << c.name;
    }
}

// Opening a FIFO to read normally blocks until a writer comes, and /dev/zero never reaches an end,
// so a door that simply read its configuration would hang on either. Both must be reported like a
// file that is not there.
TEST(Startup, AConfigurationFileThatIsADeviceOrFifoCannotBeOpened)
{
    for (const char* kind : {"device", "fifo"}) {
        BbsTree tree;
        std::string config = "/dev/zero";
        if (std::string(kind) == "fifo") {
            config = tree.ConfigPath();
            ASSERT_EQ(mkfifo(config.c_str(), 0644), 0);
        }
        const ProgramResult result = RunVellamore(tree.Run({config}));
        // Checked first, so that a hang is named as one before the checks of the screen fail as
        // well.
        EXPECT_FALSE(result.timedOut) << kind;
        ExpectOrderlyEnd(tree, result);
        EXPECT_EQ(ScreenText(tree.Screen(), 1, 2), Square + " ERROR: Unable to open file '" + config + "'!") << kind;
    }
}

TEST(Startup, AVeryLongTypeLineIsShownCutTo255Characters)
{
    BbsTree tree;
    WriteFile(tree.ConfigPath(), std::string(300, 'x') + "\r\n");
    const ProgramResult result = RunVellamore(tree.Run({tree.ConfigPath()}));
    ExpectOrderlyEnd(tree, result);
    // 300 characters go in and 255 come out, upper-cased. With the words around them the message
    // is 301 characters long and runs over several screen rows, so it is compared through
    // ScreenText and not as a single row.
    const std::string expected = Square + " Error in configuration--invalid BBS type '" + std::string(255, 'X') + "'!";
    EXPECT_EQ(ScreenText(tree.Screen(), 1, 5), expected);
}

TEST(Startup, LocalLogonAsksAgainForAnEmptyNameAndGivesNodeOneItsTime)
{
    BbsTree tree;
    tree.WriteConfig({"not looked at in local mode", "R:\\DROP", "SYSOP", "", "0"});
    tree.WriteUserInfo(1, NodeOne());
    ProgramRun run = tree.Run({tree.ConfigPath(), "/l"});
    // Two empty answers, then the name: the third prompt is the one that succeeds.
    run.standardInput = "\n\nJOHN SMITH\n";
    run.fakeTime = "@2026-12-22 10:47:00";
    const ProgramResult result = RunVellamore(run);
    ExpectOrderlyEnd(tree, result);
    // From 10:15 to 10:47 is 32 minutes, and 20 + 32 = 52.
    EXPECT_EQ(tree.UserInfoLines(1).at(7), "52");
}

TEST(Startup, EndOfInputAtTheNamePromptEndsWithoutTouchingTheNode)
{
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "0"});
    tree.WriteUserInfo(1, NodeOne());
    // The whole file is kept, not just the minutes, so that a rewrite changing any other byte is
    // noticed too.
    const std::string before = ReadFile(tree.UserInfoPath(1));
    ProgramRun run = tree.Run({tree.ConfigPath(), "/L"});
    // One empty answer and then the end of input. The empty line brings the second prompt on row
    // 3, and the end of input there ends the run with exit code 0.
    run.standardInput = "\n";
    const ProgramResult result = RunVellamore(run);
    ExpectOrderlyEnd(tree, result);
    const ScreenImage screen = tree.Screen();
    EXPECT_EQ(screen.Row(1), Square + " Local Logon");
    EXPECT_EQ(screen.Row(2), Square + " Please enter your name:");
    EXPECT_EQ(screen.Row(3), Square + " Please enter your name:");
    EXPECT_EQ(ReadFile(tree.UserInfoPath(1)), before);
}

TEST(Startup, ABadLineFiveEndsEvenALocalRun)
{
    BbsTree tree;
    tree.WriteConfig({"nonsense", "R:\\DROP", "SYSOP", "", "word"});
    ProgramRun run = tree.Run({tree.ConfigPath(), "/L"});
    run.standardInput = "JOHN\n";
    const ProgramResult result = RunVellamore(run);
    ExpectOrderlyEnd(tree, result);
    EXPECT_EQ(ScreenText(tree.Screen(), 1, 2), Square + " Error in configuration file '" + tree.ConfigPath() + "'!");
}

// DOOR.SYS for a local call (COM0:) on node 2.
std::string LocalDoorSys()
{
    // The call names node 2, so a test using it must write and read node 2's file. Fields not
    // named here keep the defaults of DoorSysCall.
    return DoorSys(DoorSysCall{.comPort = "COM0:", .rate = "0", .node = 2, .name = "JANE DOE", .securityLevel = "30",
                               .minutesLeft = "45", .lineCount = 38});
}

// An argument after the configuration file, and whether the door turns it down as an IRQ. An
// accepted one lets the run go on to the give-back.
struct IrqCase {
    const char* argument;
    bool refused;
};

TEST(Startup, TheSecondArgumentIsTheIrq)
{
    // 16 and -1 lie just outside the accepted numbers and 15 just inside. Words are not refused,
    // and "/LOCAL" is one of them.
    const IrqCase cases[] = {{"16", true}, {"-1", true}, {"15", false}, {"abc", false}, {"/LOCAL", false}};
    // Each accepted run shows the title for four seconds: run the cases side by side.
    std::vector<std::unique_ptr<BbsTree>> trees;
    // Declared after the trees so that it is destroyed before them: the destructor of a future
    // from std::async waits for its run, which still uses the tree's files.
    std::vector<std::future<ProgramResult>> runs;
    for (const IrqCase& c : cases) {
        trees.push_back(std::make_unique<BbsTree>());
        const BbsTree& tree = *trees.back();
        tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "19200"});
        tree.WriteDropFile("DOOR.SYS", LocalDoorSys());
        tree.WriteUserInfo(2, NodeOne());
        ProgramRun run = tree.Run({tree.ConfigPath(), c.argument});
        run.fakeTime = "@2026-12-22 10:20:00";
        // The run is captured by copy because the loop's own variable is gone while the thread
        // still works. Without launch::async the library may put the work off until get(), and the
        // cases would run one after another.
        runs.push_back(std::async(std::launch::async, [run] { return RunVellamore(run); }));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const IrqCase& c = cases[i];
        const BbsTree& tree = *trees[i];
        const ProgramResult result = runs[i].get();
        ExpectOrderlyEnd(tree, result);
        const ScreenImage screen = tree.Screen();
        if (c.refused) {
            EXPECT_EQ(screen.Row(1), Square + " Serial port locked at: 19200") << c.argument;
            EXPECT_EQ(screen.Row(2), Square + " ERROR: Invalid Nonstandard IRQ!") << c.argument;
            EXPECT_EQ(tree.UserInfoLines(2).at(7), "20") << c.argument;
        } else {
            // From 10:15 to 10:20 is 5 minutes, and 20 + 5 = 25.
            EXPECT_EQ(tree.UserInfoLines(2).at(7), "25") << c.argument;
        }
    }
}

} // namespace

namespace {

// ExpectOrderlyEnd wants exit code 0, so its screen checks are repeated here beside the 255. The
// cleared rows show that the shut-down ran, and the unchanged node file that no time was given
// back.
TEST(Startup, CtrlBreakEndsWithExitCode255AfterTheShutdown)
{
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "0"});
    tree.WriteUserInfo(1, NodeOne());
    const std::string before = ReadFile(tree.UserInfoPath(1));
    ProgramRun run = tree.Run({tree.ConfigPath(), "/L"});
    run.standardInput = "JOHN SMITH\n";
    run.signal = SIGINT; // once the name is read: during the title
    const ProgramResult result = RunVellamore(run);
    EXPECT_EQ(result.exitCode, 255);
    const ScreenImage screen = tree.Screen();
    ASSERT_TRUE(screen.valid());
    EXPECT_TRUE(screen.RowBlank(24, 7));
    EXPECT_TRUE(screen.RowBlank(25, 7));
    EXPECT_EQ(ReadFile(tree.UserInfoPath(1)), before);
}

} // namespace

namespace {

// Without a local screen a BBS's log has only standard error: every set-up
// message is there as plain text, its square in the terminal's character
// set and no bells, and the run-time error report beside standard output's.
struct LogCase {
    const char* name;
    std::map<std::string, std::string> environment;
    // The square as standard error must show it, in the bytes of the case's character set.
    std::string square;
};

TEST(Startup, WithoutALocalScreenTheSetUpMessagesAndTheReportAlsoGoToStandardError)
{
    // VELLAMORE_CHARSET wins over the locale, as the two middle cases show under a UTF-8 LC_ALL.
    // ISO-8859-1 and the plain C locale have no such square, so an asterisk stands in; CP437 has
    // it as byte FE.
    const std::vector<LogCase> cases = {
        {"UTF-8 locale", {{"LC_ALL", "C.UTF-8"}}, "\u25A0"},
        {"ISO-8859-1 named", {{"LC_ALL", "C.UTF-8"}, {"VELLAMORE_CHARSET", "ISO-8859-1"}}, "*"},
        {"CP437 named", {{"LC_ALL", "C.UTF-8"}, {"VELLAMORE_CHARSET", "CP437"}}, "\xFE"},
        {"plain C locale", {{"LC_ALL", "C"}}, "*"},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            BbsTree tree;
            ProgramRun run = tree.Run({tree.HostPath("missing.cfg")});
            // insert keeps a value the run already has under the same name, whereas the assignment
            // by [] below replaces it.
            run.environment.insert(c.environment.begin(), c.environment.end());
            run.environment["VELLAMORE_SCREEN"] = "none";
            const ProgramResult result = RunVellamore(run);
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_EQ(result.standardError, c.square + " ERROR: Unable to open file '" + tree.HostPath("missing.cfg") + "'!\n");
            EXPECT_EQ(result.standardOutput, "");
        }
        {
            // The node's directory without its file: the give-back fails.
            BbsTree tree;
            tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "0"});
            MakeDirectories(tree.NodeDirectory(1));
            ProgramRun run = tree.Run({tree.ConfigPath(), "/L"});
            run.environment.insert(c.environment.begin(), c.environment.end());
            run.standardInput = "\nJOHN SMITH\n";
            const ProgramResult result = RunVellamore(run);
            // The exit code is the number in the run-time error report.
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_EQ(result.standardError, c.square + " Local Logon\n" + c.square + " Please enter your name: \n" +
                                                c.square + " Please enter your name: JOHN SMITH\n" +
                                                "Runtime error 002 at 0001:0003.\n");
            // Standard output's copy of the report ends in CR LF, standard error's in LF alone.
            EXPECT_EQ(result.standardOutput, "Runtime error 002 at 0001:0003.\r\n");
        }
    }
}

// Standard output and standard error into one log: the run-time report is
// there once, after the set-up messages that standard error got.
TEST(Startup, OneLogOfStandardOutputAndErrorGetsTheReportOnce)
{
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "0"});
    MakeDirectories(tree.NodeDirectory(1));
    ProgramRun run = tree.Run({tree.ConfigPath(), "/L"});
    run.environment["LC_ALL"] = "C";
    run.standardInput = "JOHN SMITH\n";
    run.errorIntoOutput = true;
    const ProgramResult result = RunVellamore(run);
    EXPECT_EQ(result.exitCode, 2);
    // The one report ends in CR LF, so it is standard output's copy that stays when both streams
    // share a log.
    EXPECT_EQ(result.standardOutput,
              "* Local Logon\n* Please enter your name: JOHN SMITH\nRuntime error 002 at 0001:0003.\r\n");
}

TEST(Startup, HelpAndVersionGoToStandardOutputAndEndWithZero)
{
    BbsTree tree;
    const ProgramResult version = RunVellamore(tree.Run({"--version"}));
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.standardOutput, "vellamore 1.00\n");
    EXPECT_EQ(version.standardError, "");
    const ProgramResult help = RunVellamore(tree.Run({"--help"}));
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 can match only at the very start, so this tests a prefix and leaves
    // the rest of the help text free.
    EXPECT_EQ(help.standardOutput.rfind("Usage: vellamore CONFIG [/L | IRQ]\n", 0), 0u) << help.standardOutput;
    EXPECT_EQ(help.standardError, "");
    EXPECT_FALSE(tree.Screen().valid()) << "no door ran";
}

// The options as Linux tools take them, before the configuration file: the
// short and long forms, an abbreviation, "--" before a name that starts
// with "-"; anything else that starts with "-" there is refused with the
// usage on standard error and exit code 1.
TEST(Startup, TakesItsOptionsAsLinuxToolsDo)
{
    std::vector<OptionCase> cases = SharedOptionCases();
    // The empty strings check little: an empty start matches any output, and for --check an empty
    // standard error means that it is not compared.
    cases.push_back({{"--check", "--"}, 1, "", ""});
    // After "--" the name is a file name despite its dash. The run then ends as for any missing
    // file, with exit code 0 and not the 1 of a refused option.
    cases.push_back({{"--", "-missing.cfg"}, 0, "", "\xE2\x96\xA0 ERROR: Unable to open file '-missing.cfg'!\n"});
    for (const OptionCase& c : cases) {
        std::string name;
        for (const std::string& argument : c.arguments)
            name += argument + " ";
        SCOPED_TRACE(name);
        BbsTree tree;
        ProgramRun run = tree.Run(c.arguments);
        run.environment["LC_ALL"] = "C.UTF-8";
        const ProgramResult result = RunVellamore(run);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.standardOutput.rfind(c.standardOutputStart, 0), 0u) << result.standardOutput;
        // (A check that ran says what it found on standard error too.)
        if (c.arguments[0] != "--check" || !c.standardError.empty()) {
            EXPECT_EQ(result.standardError, c.standardError);
        }
    }
}

TEST(Startup, AnUnknownScreenOrCharacterSetIsNamedAsABadSetting)
{
    // A misspelt value must stop the program with exit code 1 and not fall back to a default. The
    // message has to name both the variable and, in quotes, the value it was given.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"VELLAMORE_SCREEN", "ttty"},
        {"VELLAMORE_CHARSET", "NO-SUCH-SET"},
    };
    for (const auto& [name, value] : cases) {
        BbsTree tree;
        tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "0"});
        ProgramRun run = tree.Run({tree.ConfigPath()});
        run.environment[name] = value;
        const ProgramResult result = RunVellamore(run);
        EXPECT_EQ(result.exitCode, 1) << name;
        EXPECT_EQ(result.standardError.rfind("vellamore: " + name + ": ", 0), 0u) << result.standardError;
        EXPECT_NE(result.standardError.find("\"" + value + "\""), std::string::npos) << result.standardError;
        // Without a valid screen dump the program must have stopped at the setting, before the
        // door's own work began.
        EXPECT_FALSE(tree.Screen().valid()) << name << ": no door ran";
    }
}

} // namespace
