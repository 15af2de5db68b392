// The time give-back on node files, run through the door's local mode at
// a set time of day.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/bbs_tree.h"
#include "tests/support/door_call.h"
#include "tests/support/door_cases.h"
#include "tests/support/process_waits.h"

namespace {

// Runs the door once with /L on a tree whose node files the calling test has already prepared. It
// writes only the configuration, so a test that wants a missing directory or file simply leaves it
// out before calling.
ProgramResult RunLocal(const BbsTree& tree, const std::string& time)
{
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    ProgramRun run = tree.Run({tree.ConfigPath(), "/L"});
    // No drop file is written for a local run: the caller's name comes from standard input, and
    // the tests find its work in node 1's directory.
    run.standardInput = "JOHN SMITH\n";
    run.fakeTime = "@2026-12-22 " + time;
    return RunVellamore(run);
}

TEST(GiveBack, AddsTheMinutesSinceLogonToLineEight)
{
    BbsTree tree;
    const std::vector<std::string> before = NumberedUserInfo("10:15 logged on", "20");
    tree.WriteUserInfo(1, before);
    const ProgramResult result = RunLocal(tree, "10:47:00");

    EXPECT_EQ(result.exitCode, 0) << result.standardOutput << result.standardError;
    std::vector<std::string> expected = before;
    expected[7] = "52";
    EXPECT_EQ(tree.UserInfoLines(1), expected);
    // The new text is built under the temporary name and then renamed, so a finished run leaves no
    // such file.
    EXPECT_FALSE(FileExistsOnHost(tree.TempFilePath(1)));
    const ScreenImage screen = tree.Screen();
    ASSERT_TRUE(screen.valid());
    for (int row = 1; row <= 23; ++row)
        EXPECT_TRUE(screen.RowBlank(row, 0)) << "row " << row << " after the title faded to black";
    EXPECT_TRUE(screen.RowBlank(24, 7));
    EXPECT_TRUE(screen.RowBlank(25, 7));
}

// One file and the text it must turn into. The content is raw bytes, not lines, so that a case can
// hold bare CRs, a Ctrl-Z or nothing; the expected side has 18 lines in each case, however short
// or long the input.
struct GiveBackCase {
    const char* name;
    std::string content;  // the user-information file as it stands
    std::string time;     // time of day of the run
    std::vector<std::string> expected;
};

// Both ends are included, and a start above the end gives an empty list. The text must stay the
// same as the filler of NumberedUserInfo, because expected lines built here are compared with
// files built there.
std::vector<std::string> Numbered(int from, int to)
{
    std::vector<std::string> lines;
    for (int i = from; i <= to; ++i)
        lines.push_back("line " + std::to_string(i));
    return lines;
}

// The first list is taken by value and extended, so calls can be nested and the caller's own list
// stays as it was.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(GiveBack, WorkedExamples)
{
    const std::string longLine(300, 'L');
    const std::vector<GiveBackCase> cases = {
        {"across midnight", JoinCrLf(NumberedUserInfo("23:50", "5")), "00:10:00",
         Concat(Concat(Numbered(1, 6), {"23:50", "25"}), Numbered(9, 18))},
        {"same minute drops what followed the number", JoinCrLf(NumberedUserInfo("10:47", "20 minutes")), "10:47:30",
         Concat(Concat(Numbered(1, 6), {"10:47", "20"}), Numbered(9, 18))},
        {"a negative figure", JoinCrLf(NumberedUserInfo("10:44", "-5")), "10:47:00",
         Concat(Concat(Numbered(1, 6), {"10:44", "-2"}), Numbered(9, 18))},
        {"lines 19 on are dropped", JoinCrLf(NumberedUserInfo("10:40", "0", 25)), "10:47:00",
         Concat(Concat(Numbered(1, 6), {"10:40", "7"}), Numbered(9, 18))},
        {"a file of seven lines", JoinCrLf(NumberedUserInfo("10:40", "", 7)), "10:47:00",
         Concat(Concat(Numbered(1, 6), {"10:40", "7"}), std::vector<std::string>(10, ""))},
        {"an empty line 8 takes its number from line 9",
         JoinCrLf(Concat(Concat(Numbered(1, 6), {"10:40", "", "40"}), Numbered(10, 20))), "10:47:00",
         Concat(Concat(Numbered(1, 6), {"10:40", "47"}), Numbered(10, 19))},
        {"long lines are cut to 255 characters",
         JoinCrLf(Concat(Concat({longLine}, Numbered(2, 6)), Concat({"10:40", "1", longLine}, Numbered(10, 18)))),
         "10:47:00",
         Concat(Concat({longLine.substr(0, 255)}, Numbered(2, 6)),
                Concat({"10:40", "8", longLine.substr(0, 255)}, Numbered(10, 18)))},
        {"lines ending in CR alone come back with CR LF",
         "a\rb\rc\rd\re\rf\r10:45\r3\rg\r", "10:47:00",
         Concat({"a", "b", "c", "d", "e", "f", "10:45", "5", "g"}, std::vector<std::string>(9, ""))},
        {"an empty file", "", "10:47:00",
         Concat(Concat(std::vector<std::string>(7, ""), {"647"}), std::vector<std::string>(10, ""))},
        // The new figure is held in 16 signed bits: past either end it stays at
        // that end instead of wrapping to the other sign.
        {"a sum above 32767 stays at 32767", JoinCrLf(NumberedUserInfo("10:40", "32767")), "10:47:00",
         Concat(Concat(Numbered(1, 6), {"10:40", "32767"}), Numbered(9, 18))},
        // An hour of 99 puts the logon after the day's end: the minutes since
        // it are -4599 even with the day added.
        {"a sum below -32768 stays at -32768", JoinCrLf(NumberedUserInfo("99:99", "-30000")), "00:00:00",
         Concat(Concat(Numbered(1, 6), {"99:99", "-32768"}), Numbered(9, 18))},
        {"a line-8 number past 16 bits keeps its low 16 bits", JoinCrLf(NumberedUserInfo("10:40", "65537")),
         "10:47:00", Concat(Concat(Numbered(1, 6), {"10:40", "8"}), Numbered(9, 18))},
        {"a line 7 cut short gives the minute it has", JoinCrLf(NumberedUserInfo("10:4", "0")), "10:47:00",
         Concat(Concat(Numbered(1, 6), {"10:4", "43"}), Numbered(9, 18))},
        // The Ctrl-Z stands at the end of line 4: what follows it is never read.
        {"Ctrl-Z ends the readable text", JoinCrLf(NumberedUserInfo("10:40", "2")).replace(30, 0, "\x1A"), "10:47:00",
         Concat(Concat(Numbered(1, 4), {"", "", "", "647"}), std::vector<std::string>(10, ""))},
    };
    // Each run shows the title for four seconds: run the cases side by side.
    std::vector<std::unique_ptr<BbsTree>> trees;
    // Declared after the trees so that it is destroyed first: a future from std::async waits for
    // its thread, so no run can outlive the tree it works in.
    std::vector<std::future<ProgramResult>> runs;
    for (const GiveBackCase& c : cases) {
        // Held by pointer because the running threads keep references to the trees, and these must
        // stay valid when the vector grows and moves its elements.
        trees.push_back(std::make_unique<BbsTree>());
        const BbsTree& tree = *trees.back();
        MakeDirectories(tree.NodeDirectory(1));
        WriteFile(tree.UserInfoPath(1), c.content);
        // The async policy forces a thread for each case. With the default policy a run might be
        // put off until get(), and the cases would then run one after another.
        runs.push_back(std::async(std::launch::async, [&tree, &c] { return RunLocal(tree, c.time); }));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const GiveBackCase& c = cases[i];
        const BbsTree& tree = *trees[i];
        const ProgramResult result = runs[i].get();
        EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.standardOutput;
        EXPECT_EQ(tree.UserInfoLines(1), c.expected) << c.name;
        // The byte count holds the raw file to CR LF line ends and to nothing extra at the end,
        // which a comparison of split lines alone could miss.
        EXPECT_EQ(ReadFile(tree.UserInfoPath(1)).size(), JoinCrLf(c.expected).size()) << c.name;
    }
}

// The node file keeps the host name the BBS gave it, in whatever case the
// tree spells its directories and the file; a temporary file left by an
// earlier run is emptied and goes with the rename. Where two files differ
// only in case, the one spelled as the door spells the name is read and
// written back, and the other is left as it is.
TEST(GiveBack, TheNodeFileKeepsItsHostNameInAMixedCaseTree)
{
    const std::string given = JoinCrLf(CaseUserInfo());
    const std::string other = JoinCrLf(NumberedUserInfo("09:00", "5"));
    std::vector<NodeNameCase> cases = MixedCaseNodeTrees();
    cases.push_back({"small letters", "wc30/wcwork/node1", {{"userinfo.dat", given}},
                     {{"userinfo.dat", CaseUserInfoGivenBack()}}});
    cases.push_back({"two names that differ only in case", "wc30/wcwork/node1",
                     {{"USERINFO.DAT", given}, {"userinfo.dat", other}},
                     {{"USERINFO.DAT", given}, {"userinfo.dat", JoinCrLf(NumberedUserInfo("09:00", "112"))}}});
    ExpectNodeDirectoriesAfterGiveBack(cases, [](const BbsTree& tree) { return RunLocal(tree, "10:47:00"); });
}

// The BBS writes the node file afresh under its own name for each call:
// every give-back finds that one name and leaves it.
TEST(GiveBack, ANodeFileTheBbsWritesAgainIsGivenBackAgainUnderItsName)
{
    BbsTree tree;
    const std::string node = "wc30/wcwork/node1";
    MakeDirectories(tree.HostPath(node));
    for (const char* minutes : {"20", "30"}) {
        SCOPED_TRACE(std::string("line 8 written as ") + minutes);
        WriteFile(tree.HostPath(node + "/USERINFO.DAT"), JoinCrLf(NumberedUserInfo("10:15", minutes)));
        const ProgramResult result = RunLocal(tree, "10:47:00");
        EXPECT_EQ(result.exitCode, 0) << result.standardOutput << result.standardError;
        const std::string givenBack = std::to_string(std::stoi(minutes) + 32);
        EXPECT_EQ(tree.NodeDirectoryFiles(node),
                  (BbsTree::Files{{"USERINFO.DAT", JoinCrLf(NumberedUserInfo("10:15", givenBack))}}));
    }
}

// A run-time error shows in two places that must agree: the exit code and the report. The number
// is padded to three digits in the report, so error 5 reads 005 while the exit code is 5.
void ExpectRuntimeError(const ProgramResult& result, int error, const std::string& location)
{
    char report[64];
    std::snprintf(report, sizeof report, "Runtime error %03d at %s.\r\n", error, location.c_str());
    EXPECT_EQ(result.exitCode, error);
    // The whole output is compared, so anything else the door printed there fails the test too.
    EXPECT_EQ(result.standardOutput, report);
}

TEST(GiveBack, ALineEightThatIsAWordEndsWithError106)
{
    BbsTree tree;
    tree.WriteUserInfo(1, NumberedUserInfo("10:15", "twenty"));
    // Raw bytes, not split lines, so that even a changed line end would show.
    const std::string before = ReadFile(tree.UserInfoPath(1));
    const ProgramResult result = RunLocal(tree, "10:47:00");
    ExpectRuntimeError(result, 106, "0001:0008");
    EXPECT_EQ(ReadFile(tree.UserInfoPath(1)), before);
    // The first seven lines still waited in the output buffer: the partial file is empty.
    ASSERT_TRUE(FileExistsOnHost(tree.TempFilePath(1)));
    EXPECT_EQ(ReadFile(tree.TempFilePath(1)), "");
    const ScreenImage screen = tree.Screen();
    EXPECT_TRUE(screen.RowBlank(24, 7));
}

// Nothing creates the node directory here, which makes the result error 3 and not the error 2 of a
// missing file. The door must not create the directory either.
TEST(GiveBack, AMissingNodeDirectoryIsPathNotFoundAndNamedWithItsDriveSetting)
{
    BbsTree tree;
    const ProgramResult result = RunLocal(tree, "10:47:00");
    ExpectRuntimeError(result, 3, "0001:0003");
    EXPECT_FALSE(FileExistsOnHost(tree.NodeDirectory(1)));
    // Searched for as a part of the error output, with the tree's own root in it, since that path
    // differs from run to run.
    EXPECT_NE(result.standardError.find("vellamore: r:\\wc30\\wcwork\\node1\\userinfo.dat: no directory "
                                        + tree.NodeDirectory(1) + " (drive R: is VELLAMORE_DRIVE_R=" + tree.root()
                                        + ")\n"),
              std::string::npos)
        << result.standardError;
}

TEST(GiveBack, AnUnmappedDriveRIsPathNotFoundAndNamesItsSetting)
{
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    ProgramRun run = tree.Run({tree.ConfigPath(), "/L"});
    // Has to come after tree.Run, which fills the environment; this is why the test builds its run
    // by hand and does not use RunLocal.
    run.environment.erase("VELLAMORE_DRIVE_R");
    run.standardInput = "JOHN SMITH\n";
    const ProgramResult result = RunVellamore(run);
    ExpectRuntimeError(result, 3, "0001:0003");
    EXPECT_NE(result.standardError.find("vellamore: r:\\wc30\\wcwork\\node1\\userinfo.dat: drive R: is not mapped; "
                                        "set VELLAMORE_DRIVE_R to the host directory that is R:\n"),
              std::string::npos)
        << result.standardError;
}

TEST(GiveBack, AMissingUserInfoFileIsFileNotFound)
{
    BbsTree tree;
    MakeDirectories(tree.NodeDirectory(1));
    const ProgramResult result = RunLocal(tree, "10:47:00");
    ExpectRuntimeError(result, 2, "0001:0003");
    // The node file is opened at 0003 and the temporary file created at 0004, so a run that fails
    // on the first never reaches the second.
    EXPECT_FALSE(FileExistsOnHost(tree.TempFilePath(1)));
}

TEST(GiveBack, AReadOnlyUserInfoFileKeepsBothFiles)
{
    BbsTree tree;
    tree.WriteUserInfo(1, NumberedUserInfo("10:15", "20"));
    const std::string before = ReadFile(tree.UserInfoPath(1));
    // Mode 0444 still lets the door read the file. On a POSIX host it would not stop an unlink,
    // which depends on the directory, so the refusal has to come from the door's own DOS rules.
    chmod(tree.UserInfoPath(1).c_str(), 0444);
    const ProgramResult result = RunLocal(tree, "10:47:00");
    ExpectRuntimeError(result, 5, "0001:000E");
    EXPECT_EQ(ReadFile(tree.UserInfoPath(1)), before);
    // The error comes at the erase, after the new text is complete: the temporary file already
    // holds 20 + 32 = 52.
    std::vector<std::string> expected = NumberedUserInfo("10:15", "52");
    EXPECT_EQ(SplitCrLf(ReadFile(tree.TempFilePath(1))), expected);
}

TEST(GiveBack, AFullDiskIsError101AndTheUserInfoFileStays)
{
    BbsTree tree;
    tree.WriteUserInfo(1, NumberedUserInfo("10:15", "20"));
    const std::string before = ReadFile(tree.UserInfoPath(1));
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    ProgramRun run = tree.Run({tree.ConfigPath(), "/L"});
    run.standardInput = "JOHN SMITH\n";
    run.fakeTime = "@2026-12-22 10:47:00";
    // The disk takes the first 40 bytes of any file, then is full.
    run.fileSizeLimit = 40;
    const ProgramResult result = RunVellamore(run);
    EXPECT_EQ(result.exitCode, 101) << result.standardOutput;
    // Searching backwards from position 0 tests for a prefix. The offset is left open, as the full
    // disk may show at whichever step sends the buffer out.
    EXPECT_EQ(result.standardOutput.rfind("Runtime error 101 at 0001:", 0), 0u) << result.standardOutput;
    EXPECT_EQ(ReadFile(tree.UserInfoPath(1)), before);
}

// Two runs on one node at once (a misconfigured BBS) give back one after
// the other: the node file is never lost, and each run gives its minutes.
TEST(GiveBack, TwoRunsOnTheSameNodeAtOnceGiveBackOneAfterTheOther)
{
    constexpr int Pairs = 8;
    std::vector<std::unique_ptr<BbsTree>> trees;
    std::vector<std::future<ProgramResult>> runs;
    for (int pair = 0; pair < Pairs; ++pair) {
        trees.push_back(std::make_unique<BbsTree>());
        const BbsTree& tree = *trees.back();
        tree.WriteUserInfo(1, NumberedUserInfo("10:15", "20"));
        tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
        for (int run = 0; run < 2; ++run)
            runs.push_back(std::async(std::launch::async, [&tree] { return RunLocal(tree, "10:47:00"); }));
    }
    for (int pair = 0; pair < Pairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        for (int run = 0; run < 2; ++run) {
            // Runs were pushed two to a tree, so pair 3 owns entries 6 and 7. Both must be
            // collected before the pair's files are looked at.
            const ProgramResult result = runs[2 * pair + run].get();
            EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
        }
        const BbsTree& tree = *trees[pair];
        ASSERT_TRUE(FileExistsOnHost(tree.UserInfoPath(1)));
        EXPECT_FALSE(FileExistsOnHost(tree.TempFilePath(1)));
        // Given back twice, or once when both read the file before either
        // replaced it.
        const std::vector<std::string> lines = tree.UserInfoLines(1);
        // One give-back makes 20 + 32 = 52; a second that starts from that result makes 52 + 32 =
        // 84.
        EXPECT_TRUE(lines == NumberedUserInfo("10:15", "84") || lines == NumberedUserInfo("10:15", "52")) << JoinCrLf(lines);
    }
}

// Whether the door on the tree's drive has `directory` open: it looks a
// name up there, or waits for the directory's lock.
bool DoorHasOpen(const BbsTree& tree, const std::string& directory)
{
    const int door = DoorOnDrive(tree.root());
    if (door < 0)
        return false;
    std::error_code ignored;
    const std::filesystem::path wanted = std::filesystem::canonical(directory, ignored);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(door) + "/fd", ignored))
        if (std::filesystem::read_symlink(entry.path(), ignored) == wanted)
            return true;
    return false;
}

// Another program holds the node directory's lock as a door does: whole
// while it replaces a file there, shared while it opens one. A lock held
// throughout the door's wait (5 s) fails the step that waited, with access
// denied, and the node file stays; one let go while the door waits lets it
// give the time back.
TEST(GiveBack, ANodeDirectoryLockedByAnotherProgramIsWaitedForWithinItsBound)
{
    struct Case {
        const char* name;
        int lock;      // LOCK_EX or LOCK_SH
        bool letGo;    // let go once the door waits for it
        int exitCode;
        const char* location; // of the report; none when the time is given back
    };
    const std::vector<Case> cases = {
        {"held whole throughout: the open of userinfo.dat fails", LOCK_EX, false, 5, "0001:0003"},
        {"held shared throughout: the create of tnew.dat fails", LOCK_SH, false, 5, "0001:0004"},
        {"held whole and let go while the door waits", LOCK_EX, true, 0, ""},
    };
    std::vector<std::unique_ptr<BbsTree>> trees;
    std::vector<int> holders;
    std::vector<std::future<ProgramResult>> runs;
    for (const Case& c : cases) {
        trees.push_back(std::make_unique<BbsTree>());
        const BbsTree& tree = *trees.back();
        tree.WriteUserInfo(1, NumberedUserInfo("10:15", "20"));
        const int holder = open(tree.NodeDirectory(1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(flock(holder, c.lock), 0);
        holders.push_back(holder);
        runs.push_back(std::async(std::launch::async, [&tree] { return RunLocal(tree, "10:47:00"); }));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i].letGo)
            continue;
        // The door waits for the lock once it sleeps with the directory open:
        // its first try has failed.
        EXPECT_TRUE(WaitUntil([&] {
            const int door = DoorOnDrive(trees[i]->root());
            return runs[i].wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
                   (DoorHasOpen(*trees[i], trees[i]->NodeDirectory(1)) && SleepsInAWait(door));
        })) << cases[i].name;
        close(holders[i]);
        holders[i] = -1;
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const ProgramResult result = runs[i].get();
        if (holders[i] >= 0)
            close(holders[i]);
        EXPECT_FALSE(result.timedOut);
        if (c.exitCode != 0) {
            ExpectRuntimeError(result, c.exitCode, c.location);
            EXPECT_EQ(trees[i]->UserInfoLines(1), NumberedUserInfo("10:15", "20"));
        } else {
            EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
            EXPECT_EQ(trees[i]->UserInfoLines(1), NumberedUserInfo("10:15", "52"));
        }
        EXPECT_FALSE(FileExistsOnHost(trees[i]->TempFilePath(1)));
    }
}

// A node file or temporary file that is a link or a FIFO is no DOS file:
// the step that meets it fails with access denied, and nothing outside the
// drive changes.
TEST(GiveBack, ALinkOrFifoInPlaceOfANodeFileIsAccessDenied)
{
    // The location tells which step refused: 0001:0003 opens userinfo.dat, 0001:0004 creates
    // tnew.dat.
    struct Case {
        const char* name;
        std::function<void(const BbsTree&, const std::string& outside)> prepare;
        const char* location;
    };
    const auto link = [](const std::string& target, const std::string& at) {
        std::filesystem::create_symlink(target, at);
    };
    const std::vector<Case> cases = {
        {"tnew.dat links out of the drive",
         [&](const BbsTree& tree, const std::string& outside) { link(outside, tree.TempFilePath(1)); }, "0001:0004"},
        {"tnew.dat links to /dev/null",
         [&](const BbsTree& tree, const std::string&) { link("/dev/null", tree.TempFilePath(1)); }, "0001:0004"},
        {"tnew.dat is a FIFO",
         [](const BbsTree& tree, const std::string&) { mkfifo(tree.TempFilePath(1).c_str(), 0644); }, "0001:0004"},
        {"userinfo.dat links out of the drive",
         [&](const BbsTree& tree, const std::string& outside) {
             // The ordinary file must go first, because a link cannot be created where a name
             // already exists.
             std::filesystem::remove(tree.UserInfoPath(1));
             link(outside, tree.UserInfoPath(1));
         },
         "0001:0003"},
        {"userinfo.dat links to /dev/zero",
         [&](const BbsTree& tree, const std::string&) {
             std::filesystem::remove(tree.UserInfoPath(1));
             link("/dev/zero", tree.UserInfoPath(1));
         },
         "0001:0003"},
        {"userinfo.dat is a FIFO",
         [](const BbsTree& tree, const std::string&) {
             std::filesystem::remove(tree.UserInfoPath(1));
             mkfifo(tree.UserInfoPath(1).c_str(), 0644);
         },
         "0001:0003"},
    };
    // A proper node file, so a door that followed the link would find nothing wrong with it and
    // would carry on instead of stopping with error 5.
    const std::string outsideContent = JoinCrLf(NumberedUserInfo("09:00", "1"));
    std::vector<std::unique_ptr<BbsTree>> trees;
    std::vector<std::unique_ptr<TempDir>> outsides;
    std::vector<std::future<ProgramResult>> runs;
    for (const Case& c : cases) {
        trees.push_back(std::make_unique<BbsTree>());
        outsides.push_back(std::make_unique<TempDir>());
        const BbsTree& tree = *trees.back();
        tree.WriteUserInfo(1, NumberedUserInfo("10:15", "20"));
        WriteFile(*outsides.back() / "elsewhere.dat", outsideContent);
        // Must come after WriteUserInfo, whose file some cases replace, and before the run starts.
        c.prepare(tree, *outsides.back() / "elsewhere.dat");
        runs.push_back(std::async(std::launch::async, [&tree] { return RunLocal(tree, "10:47:00"); }));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ProgramResult result = runs[i].get();
        SCOPED_TRACE(cases[i].name);
        // Opening a FIFO for reading can wait for a writer that never comes, and /dev/zero has no
        // end, so a door that did not refuse them could hang here.
        EXPECT_FALSE(result.timedOut);
        ExpectRuntimeError(result, 5, cases[i].location);
        EXPECT_EQ(ReadFile(*outsides[i] / "elsewhere.dat"), outsideContent);
        struct stat info{};
        // lstat looks at the name itself and does not follow a link, so this shows that
        // userinfo.dat is still there in whatever form the case gave it.
        EXPECT_EQ(lstat(trees[i]->UserInfoPath(1).c_str(), &info), 0);
        // True for the tnew.dat cases, where userinfo.dat is still an ordinary file and must be
        // unchanged. Reading it in the other cases would follow the link or block on the FIFO.
        if (S_ISREG(info.st_mode)) {
            EXPECT_EQ(trees[i]->UserInfoLines(1), NumberedUserInfo("10:15", "20"));
        }
    }
}

} // namespace
