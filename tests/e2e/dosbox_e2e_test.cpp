// The DOS program in DOSBox against the Linux program on the same cases:
// the same exit code, standard output, screen, node file and bytes to the
// caller; and every interrupt vector and PIC mask the door touched is as
// it was before it ran.
#include <gtest/gtest.h>

#include <future>

#include "tests/support/case_names.h"
#include "tests/support/door_call.h"
#include "tests/support/door_waits.h"
#include "tests/support/door_cases.h"
#include "tests/support/dosbox_run.h"

namespace {

// What one run left behind, in the same form for both builds so that the test can compare field by
// field. RunOnLinux leaves titleScreen, before and after at their defaults; only the DOS run fills
// them.
struct BuildRun {
    int exitCode = -1;
    std::string standardOutput;
    ScreenImage screen;
    ScreenImage titleScreen;
    std::string received;
    double titleAfterQuery = -1; // seconds from the RIP query to the title at the caller
    std::string userInfo;
    MachineState before, after;
    std::string log;
};

// The port is the number behind the last colon: a setting that ends in ":5001" gives 5001.
int CallerPort(const std::string& setting) { return std::stoi(setting.substr(setting.rfind(':') + 1)); }

BuildRun RunOnLinux(const DoorCase& c)
{
    const CaseRun seen = RunDoorCase(c, [](const BbsTree& tree, const std::vector<std::string>& arguments) {
        return tree.Run(arguments);
    });
    BuildRun linux;
    linux.exitCode = seen.exitCode;
    linux.standardOutput = seen.standardOutput;
    linux.screen = seen.screen;
    linux.received = seen.received;
    linux.titleAfterQuery = seen.titleAfterQuery;
    linux.userInfo = seen.userInfo;
    linux.log = seen.log;
    return linux;
}

BuildRun RunOnDos(const DoorCase& c)
{
    BbsTree tree;
    WriteCase(c, tree);
    std::unique_ptr<ScriptedCaller> caller;
    DosboxRun run = DosboxRunOf(c, tree);
    if (c.caller) {
        // The caller has to exist before DOSBox starts, because its port is part of the run's
        // settings.
        caller = ScriptedCaller::WaitingForTheDoor(c.script);
        run.callerPort = CallerPort(caller->Setting());
    }
    const DosboxResult result = RunInDosbox(run);
    BuildRun dos;
    if (caller) {
        // Finish comes before the results are read, so that they cover the whole call.
        caller->Finish();
        dos.received = caller->Received();
        dos.titleAfterQuery = TitleAfterQuery(*caller);
    }
    // -2 marks a run that did not end in time and keeps it apart from the -1 of a BuildRun not yet
    // filled in.
    dos.exitCode = result.finished ? result.exitCode : -2;
    dos.standardOutput = result.standardOutput;
    dos.screen = result.screen;
    dos.titleScreen = result.titleScreen;
    dos.userInfo = c.node != 0 ? NodeFile(tree, c.node) : "";
    dos.before = result.before;
    dos.after = result.after;
    dos.log = result.log;
    return dos;
}

// Lines count from 1, so number 8 reads index 7. A number past the end gives an empty text, which
// fails the comparison instead of reading outside the vector; 0 is not allowed.
std::string Line(const std::string& content, int number)
{
    const std::vector<std::string> lines = SplitCrLf(content);
    return number <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(number - 1)] : "";
}

class DosAndLinux : public ::testing::TestWithParam<DoorCase> {};

TEST_P(DosAndLinux, GiveTheSameRunAndTheDosDoorGivesBackEveryVector)
{
    ASSERT_TRUE(ToolInstalled("dosbox")) << InstallHint("dosbox");
    const DoorCase& c = GetParam();
    // The Linux run goes on in a second thread while DOSBox runs in this one. The case is captured
    // by reference, which holds because get() waits for that thread before the test goes on.
    auto linuxRun = std::async(std::launch::async, [&c] { return RunOnLinux(c); });
    const BuildRun dos = RunOnDos(c);
    const BuildRun linux = linuxRun.get();

    EXPECT_EQ(linux.exitCode, c.exitCode) << linux.log;
    ASSERT_NE(dos.exitCode, -2) << "DOSBox did not end in time:\n" << dos.log;
    EXPECT_EQ(dos.exitCode, c.exitCode);
    EXPECT_EQ(dos.standardOutput, linux.standardOutput);
    // Without an expected report the output must be empty. Otherwise the report only has to open
    // the output: rfind with position 0 matches at the very start or not at all.
    if (c.report.empty())
        EXPECT_EQ(dos.standardOutput, "");
    else
        EXPECT_EQ(dos.standardOutput.rfind(c.report, 0), 0u) << dos.standardOutput;
    EXPECT_EQ(dos.received, linux.received);
    EXPECT_EQ(dos.userInfo, linux.userInfo);
    // Each build is measured against the expected wait and not against the other, as two
    // separately timed runs never agree exactly. A case with 0 or less has no wait to check.
    if (c.titleAfterQuery > 0) {
        EXPECT_TRUE(WaitedFor(linux.titleAfterQuery, c.titleAfterQuery)) << "Linux";
        EXPECT_TRUE(WaitedFor(dos.titleAfterQuery, c.titleAfterQuery)) << "DOS";
    }
    if (!c.line8.empty()) {
        EXPECT_EQ(Line(dos.userInfo, 8), c.line8);
    }
    ASSERT_TRUE(linux.screen.valid());
    ASSERT_TRUE(dos.screen.valid()) << dos.log;
    // The rows are compared one by one first so that a failure names the row; the comparison of
    // the bytes then covers the attributes too.
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(dos.screen.Row(row), linux.screen.Row(row)) << "row " << row;
    EXPECT_EQ(dos.screen.bytes, linux.screen.bytes) << "characters and attributes";

    if (c.title) {
        ASSERT_TRUE(dos.titleScreen.valid()) << "the title never showed on the DOS screen";
        EXPECT_EQ(dos.titleScreen.Row(1).rfind("      Vellamore 1.00", 0), 0u) << dos.titleScreen.Row(1);
        EXPECT_EQ(dos.titleScreen.Row(24).rfind(c.statusName, 0), 0u) << dos.titleScreen.Row(24);
        // 0x70 is black on light grey. The first cell of row 24 and the last of row 25 are the
        // opposite corners of the status lines.
        EXPECT_EQ(dos.titleScreen.Attr(1, 24), 0x70);
        EXPECT_EQ(dos.titleScreen.Attr(80, 25), 0x70);
    }

    ASSERT_TRUE(dos.before.valid() && dos.after.valid()) << dos.log;
    // A case with irq 0 names none, and the check then uses 4, the usual IRQ of COM1.
    const int irq = c.irq != 0 ? c.irq : 4;
    // On a PC the master PIC's IRQs 0 to 7 use vectors 0x08 to 0x0F and the slave's 8 to 15 use
    // 0x70 to 0x77: IRQ 5 gives 0x0D, IRQ 10 gives 0x72.
    const int serialVector = irq < 8 ? 8 + irq : 0x70 + irq - 8;
    // 0x0B and 0x0C belong to IRQ 3 and 4 and are checked even when the case uses another IRQ.
    // 0x1B is Ctrl-Break, 0x23 Ctrl-C and 0x24 the critical error handler of DOS.
    for (int vector : {0x0B, 0x0C, serialVector, 0x1B, 0x23, 0x24})
        EXPECT_EQ(dos.after.vectors[static_cast<std::size_t>(vector)], dos.before.vectors[static_cast<std::size_t>(vector)])
            << "vector " << std::hex << vector;
    EXPECT_EQ(dos.after.masterMask, dos.before.masterMask);
    EXPECT_EQ(dos.after.slaveMask, dos.before.slaveMask);
}

TEST(DosProgram, RefusesADosOlderThan31WithAMessageAndExitCode1)
{
    ASSERT_TRUE(ToolInstalled("dosbox")) << InstallHint("dosbox");
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    DosboxRun run;
    run.driveR = tree.root();
    run.arguments = {"R:\\DOOR.CFG", "/L"};
    // DOS 3.0 is the nearest version below the 3.1 that the message asks for.
    run.dosVersion = "3 0";
    const DosboxResult result = RunInDosbox(run);
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardOutput, "Vellamore needs DOS 3.1 or later.\r\n");
    ASSERT_TRUE(result.before.valid() && result.after.valid());
    // The refusal must leave every recorded vector alone, so the whole set is compared and not a
    // chosen few.
    EXPECT_EQ(result.after.vectors, result.before.vectors);
}

// The DOS environment's VELLAMORE_NODE is the sysop's setting as the Linux
// program's is: a value that is no node number ends the door before it
// touches anything, with exit code 1, as a bad setting does there.
TEST(DosProgram, RefusesANodeSettingThatIsNoNodeNumberWithExitCode1)
{
    ASSERT_TRUE(ToolInstalled("dosbox")) << InstallHint("dosbox");
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteUserInfo(1, CaseUserInfo());
    DosboxRun run;
    run.driveR = tree.root();
    run.arguments = {"R:\\DOOR.CFG", "/L"};
    run.environment = {{"VELLAMORE_NODE", "256"}};
    const DosboxResult result = RunInDosbox(run);
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exitCode, 1);
    ASSERT_TRUE(result.screen.valid()) << result.log;
    EXPECT_EQ(result.screen.Row(1), "\xFE ERROR: VELLAMORE_NODE is no node number from 1 to 255!");
    EXPECT_EQ(NodeFile(tree, 1), JoinCrLf(CaseUserInfo()));
}

// A local logon of JOHN SMITH, who gets node 1's time back, in the tree.
DosboxRun LocalLogonOnNodeOne(const BbsTree& tree)
{
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteUserInfo(1, CaseUserInfo());
    DosboxRun run;
    run.driveR = tree.root();
    run.arguments = {"R:\\DOOR.CFG", "/L"};
    run.keys = "JOHN SMITH\r";
    return run;
}

// DOSBox on a full host disk takes every small write whole into its own
// buffer and fails only when it flushes that at the close, which DOS never
// hears of: the length of the new file read back after the close shows the
// loss, and the old node file stays as it was.
TEST(DosProgram, OnADiskThatFailsOnlyAtTheFlushKeepsTheNodeFileWholeAndEndsWith101)
{
    ASSERT_TRUE(ToolInstalled("dosbox")) << InstallHint("dosbox");
    BbsTree tree;
    DosboxRun run = LocalLogonOnNodeOne(tree);
    const std::string oldFile = ReadFile(tree.UserInfoPath(1));
    // Less than the new file's 150 bytes, more than the exit code and the report.
    run.fileSizeLimit = 64;
    const DosboxResult result = RunInDosbox(run);
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exitCode, 101);
    EXPECT_EQ(result.standardOutput.rfind("Runtime error 101 at ", 0), 0u) << result.standardOutput;
    EXPECT_EQ(NodeFile(tree, 1), oldFile);
    const std::string temp = tree.NodeDirectory(1) + "/TNEW.DAT";
    ASSERT_TRUE(FileExistsOnHost(temp));
    EXPECT_LT(ReadFile(temp).size(), JoinCrLf(CaseUserInfo()).size());
}

// A drive that is not ready when the give-back makes its new file: the
// door's critical-error handler fails the call, and the run ends with the
// door's own error number for it, 150 plus the critical-error code (2),
// without asking the user; the node file stays as it was.
TEST(DosProgram, ADriveNotReadyAtTheGiveBackEndsWith152AndKeepsTheNodeFile)
{
    ASSERT_TRUE(ToolInstalled("dosbox")) << InstallHint("dosbox");
    BbsTree tree;
    DosboxRun run = LocalLogonOnNodeOne(tree);
    const std::string oldFile = ReadFile(tree.UserInfoPath(1));
    run.criticalErrorOnDriveR = 2;
    const DosboxResult result = RunInDosbox(run);
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exitCode, 152);
    EXPECT_EQ(result.standardOutput, "Runtime error 152 at 0001:0004.\r\n");
    EXPECT_EQ(NodeFile(tree, 1), oldFile);
    EXPECT_FALSE(FileExistsOnHost(tree.NodeDirectory(1) + "/TNEW.DAT"));
}

// The cases the DOS program takes: all but those of a settings file.
std::vector<DoorCase> DosCases()
{
    std::vector<DoorCase> cases;
    for (const DoorCase& c : SharedDoorCases())
        if (c.settingsFile.empty())
            cases.push_back(c);
    return cases;
}

// A node left by a door ended between the erase of its file and the rename
// of the whole new one: the next call puts the new file in its place, gives
// back its own minutes on top and says so on standard error, which DOS
// shows on the console at the end.
TEST(DosProgram, FinishesARewriteCutShortBetweenTheEraseAndTheRenameAndGivesBackOnTop)
{
    ASSERT_TRUE(ToolInstalled("dosbox")) << InstallHint("dosbox");
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    MakeDirectories(tree.NodeDirectory(1));
    WriteFile(tree.NodeDirectory(1) + "/TNEW.DAT", JoinCrLf(NumberedUserInfo("10:15", "52")));
    DosboxRun run;
    run.driveR = tree.root();
    run.arguments = {"R:\\DOOR.CFG", "/L"};
    run.keys = "JOHN SMITH\r";
    const DosboxResult result = RunInDosbox(run);
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(NodeFile(tree, 1), JoinCrLf(NumberedUserInfo("10:15", "84")));
    EXPECT_FALSE(FileExistsOnHost(tree.NodeDirectory(1) + "/TNEW.DAT"));
    EXPECT_FALSE(FileExistsOnHost(tree.TempFilePath(1)));
    ASSERT_TRUE(result.screen.valid()) << result.log;
    EXPECT_EQ(result.screen.Row(24), "vellamore: node 1: rewrite cut short finished: tnew.dat became userinfo.dat");
}

INSTANTIATE_TEST_SUITE_P(SharedCases, DosAndLinux, ::testing::ValuesIn(DosCases()),
                         NameOfCase);

} // namespace
