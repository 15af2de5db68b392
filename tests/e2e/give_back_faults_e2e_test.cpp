// The node file's rewrite under failing file calls: every watched call of
// the give-back (found by a first run that only numbers them) fails in turn
// with a full disk, an I/O error, no free descriptor, a short write, a write
// that says it put all its bytes and put half, or the process killed just
// before or just after it. Whatever happens, the node's
// data is the old file, the complete new file, or the complete new file
// under the temporary name with the old one erased: never less.
#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <memory>
#include <sstream>

#include "tests/support/bbs_tree.h"
#include "tests/support/door_cases.h"

namespace {

constexpr const char* LogonTime = "10:15";
constexpr const char* RunTime = "10:47:00";

std::vector<std::string> NodeFile(const std::string& minutes)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 18; ++i)
        lines.push_back("line " + std::to_string(i));
    lines[6] = LogonTime;
    lines[7] = minutes;
    return lines;
}

const std::string OldFile = JoinCrLf(NodeFile("20"));
const std::string NewFile = JoinCrLf(NodeFile("52"));

struct WatchedCall {
    int step;
    std::string call; // open, read, write, fdatasync, fsync, flock, close, unlink, rename
    std::string name; // the file, "." for the node directory
};

struct FaultRun {
    std::unique_ptr<BbsTree> tree = std::make_unique<BbsTree>();
    std::unique_ptr<TempDir> logDir = std::make_unique<TempDir>();
    ProgramResult result;
};

// A run whose watched call number `step` fails as `fault` says; or, with
// `at` ("open TNEW.DAT"), the first such call.
ProgramRun FaultyRun(const BbsTree& tree, const std::string& log, int step, const std::string& fault,
                     const std::string& at = "")
{
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteUserInfo(1, NodeFile("20"));
    ProgramRun run = tree.Run({tree.ConfigPath(), "/L"});
    run.standardInput = "JOHN SMITH\n";
    run.fakeTime = std::string("@2026-12-22 ") + RunTime;
    run.preload = FILE_FAULT_SHIM;
    run.environment["VELLAMORE_FAULT_DIR"] = tree.NodeDirectory(1);
    run.environment["VELLAMORE_FAULT_LOG"] = log;
    if (step > 0)
        run.environment["VELLAMORE_FAULT_STEP"] = std::to_string(step);
    if (!at.empty())
        run.environment["VELLAMORE_FAULT_AT"] = at;
    if (step > 0 || !at.empty())
        run.environment["VELLAMORE_FAULT"] = fault;
    return run;
}

// Each run shows the title for four seconds: run them side by side, a
// batch at a time.
std::vector<ProgramResult> RunSideBySide(const std::vector<ProgramRun>& runs)
{
    constexpr std::size_t Batch = 16;
    std::vector<ProgramResult> results(runs.size());
    for (std::size_t first = 0; first < runs.size(); first += Batch) {
        std::vector<std::future<ProgramResult>> batch;
        for (std::size_t i = first; i < std::min(runs.size(), first + Batch); ++i)
            batch.push_back(std::async(std::launch::async, [&run = runs[i]] { return RunVellamore(run); }));
        for (std::size_t i = first; i < std::min(runs.size(), first + Batch); ++i)
            results[i] = batch[i - first].get();
    }
    return results;
}

std::vector<WatchedCall> ReadCalls(const std::string& log)
{
    std::vector<WatchedCall> calls;
    std::istringstream lines(ReadFile(log));
    WatchedCall call;
    while (lines >> call.step >> call.call >> call.name)
        calls.push_back(call);
    return calls;
}

std::string Describe(const std::vector<WatchedCall>& calls)
{
    std::string text;
    for (const WatchedCall& call : calls)
        text += std::to_string(call.step) + " " + call.call + " " + call.name + "\n";
    return text;
}

int StepOf(const std::vector<WatchedCall>& calls, const std::string& call, const std::string& name, int after = 0)
{
    for (const WatchedCall& watched : calls)
        if (watched.step > after && watched.call == call && watched.name == name)
            return watched.step;
    return -1;
}

// The calls of a give-back without faults, numbered.
std::vector<WatchedCall> CleanRunCalls()
{
    BbsTree tree;
    TempDir logDir;
    const ProgramResult result = RunVellamore(FaultyRun(tree, logDir / "calls", 0, ""));
    EXPECT_EQ(result.exitCode, 0) << result.standardOutput << result.standardError;
    EXPECT_EQ(ReadFile(tree.UserInfoPath(1)), NewFile);
    return ReadCalls(logDir / "calls");
}

TEST(GiveBackFaults, PutsTheNewFileOnTheDiskBeforeItErasesTheOldAndSyncsEachNameChange)
{
    const std::vector<WatchedCall> calls = CleanRunCalls();
    SCOPED_TRACE(Describe(calls));
    const int lock = StepOf(calls, "flock", ".");
    const int create = StepOf(calls, "open", "TNEW.DAT");
    const int lastWrite = [&] {
        int last = -1;
        for (const WatchedCall& call : calls)
            if (call.call == "write" && call.name == "TNEW.DAT")
                last = call.step;
        return last;
    }();
    const int dataSync = StepOf(calls, "fdatasync", "TNEW.DAT", lastWrite);
    const int closeTemp = StepOf(calls, "close", "TNEW.DAT");
    const int erase = StepOf(calls, "unlink", "userinfo.dat");
    const int eraseSync = StepOf(calls, "fsync", ".", erase);
    const int rename = StepOf(calls, "rename", "TNEW.DAT");
    const int renameSync = StepOf(calls, "fsync", ".", rename);
    ASSERT_GT(lock, 0);
    EXPECT_LT(lock, create) << "the directory is held before the temporary file is made";
    ASSERT_GT(lastWrite, create);
    EXPECT_GT(dataSync, lastWrite);
    EXPECT_LT(dataSync, closeTemp) << "the data is synced before the close returns";
    EXPECT_GT(erase, closeTemp);
    EXPECT_GT(eraseSync, erase);
    EXPECT_LT(eraseSync, rename) << "the erase is on the disk before the rename";
    EXPECT_GT(renameSync, rename);
}

TEST(GiveBackFaults, NoFailingFileCallLeavesLessThanOneCompleteNodeFile)
{
    const std::vector<WatchedCall> calls = CleanRunCalls();
    ASSERT_FALSE(calls.empty());
    struct Case {
        WatchedCall call;
        std::string fault;
    };
    std::vector<Case> cases;
    for (const WatchedCall& call : calls) {
        for (const char* fault : {"ENOSPC", "EIO", "kill-before", "kill-after"})
            cases.push_back({call, fault});
        if (call.call == "open")
            cases.push_back({call, "EMFILE"});
        if (call.call == "write") {
            cases.push_back({call, "short"});
            cases.push_back({call, "lie"});
        }
    }
    std::vector<FaultRun> runs(cases.size());
    std::vector<ProgramRun> programRuns;
    for (std::size_t i = 0; i < cases.size(); ++i)
        programRuns.push_back(FaultyRun(*runs[i].tree, *runs[i].logDir / "calls", cases[i].call.step, cases[i].fault));
    const std::vector<ProgramResult> results = RunSideBySide(programRuns);
    for (std::size_t i = 0; i < cases.size(); ++i)
        runs[i].result = results[i];

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const BbsTree& tree = *runs[i].tree;
        const ProgramResult& result = runs[i].result;
        SCOPED_TRACE("step " + std::to_string(c.call.step) + " " + c.call.call + " " + c.call.name + ", " + c.fault);
        EXPECT_FALSE(result.timedOut);
        const bool hasUserInfo = FileExistsOnHost(tree.UserInfoPath(1));
        const bool hasTemp = FileExistsOnHost(tree.TempFilePath(1));
        const std::string userInfo = hasUserInfo ? ReadFile(tree.UserInfoPath(1)) : "";
        const std::string temp = hasTemp ? ReadFile(tree.TempFilePath(1)) : "";
        const bool oldFile = hasUserInfo && userInfo == OldFile;
        const bool newFile = hasUserInfo && userInfo == NewFile;
        const bool newUnderTemporaryName = !hasUserInfo && temp == NewFile;
        EXPECT_TRUE(oldFile || newFile || newUnderTemporaryName)
            << "userinfo.dat " << (hasUserInfo ? "\"" + userInfo + "\"" : "missing") << ", TNEW.DAT "
            << (hasTemp ? "\"" + temp + "\"" : "missing");
        if (c.fault == "short") {
            // The rest goes out with the next call: nothing is lost.
            EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
            EXPECT_TRUE(newFile);
        } else if (c.fault == "lie") {
            // The length read back after the close shows the loss: the old file stays.
            EXPECT_EQ(result.exitCode, 101) << result.standardOutput;
            EXPECT_EQ(result.standardOutput.rfind("Runtime error 101 at ", 0), 0u) << result.standardOutput;
            EXPECT_TRUE(oldFile);
        } else if (c.fault == "kill-before" || c.fault == "kill-after") {
            EXPECT_EQ(result.exitCode, -1);
        } else if (!newFile) {
            // A failure that changed the outcome is reported, never a quiet 0.
            EXPECT_NE(result.exitCode, 0) << result.standardOutput;
            EXPECT_EQ(result.standardOutput.rfind("Runtime error ", 0), 0u) << result.standardOutput;
        }
    }
}

// The call after a run killed at any step of its rewrite: it finds the node
// as the kill left it, finishes a rewrite cut short between the erase and
// the rename, and gives back its own minutes on top of what the killed run
// had put on the disk. Nothing of a give-back that reached the disk is lost.
TEST(GiveBackFaults, TheCallAfterAKillAtAnyStepFindsACompleteNodeAndGivesBackOnTop)
{
    const std::vector<WatchedCall> calls = CleanRunCalls();
    ASSERT_FALSE(calls.empty());
    const int erase = StepOf(calls, "unlink", "userinfo.dat");
    ASSERT_GT(erase, 0);
    struct Case {
        WatchedCall call;
        std::string fault;
    };
    std::vector<Case> cases;
    for (const WatchedCall& call : calls)
        for (const char* fault : {"kill-before", "kill-after"})
            cases.push_back({call, fault});
    std::vector<FaultRun> runs(cases.size());
    std::vector<ProgramRun> killedRuns;
    for (std::size_t i = 0; i < cases.size(); ++i)
        killedRuns.push_back(FaultyRun(*runs[i].tree, *runs[i].logDir / "calls", cases[i].call.step, cases[i].fault));
    const std::vector<ProgramResult> killed = RunSideBySide(killedRuns);
    std::vector<bool> givenBack(cases.size()), leftUnderTemporaryName(cases.size());
    std::vector<ProgramRun> nextRuns;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const BbsTree& tree = *runs[i].tree;
        const bool hasUserInfo = FileExistsOnHost(tree.UserInfoPath(1));
        leftUnderTemporaryName[i] = !hasUserInfo && FileExistsOnHost(tree.TempFilePath(1)) &&
                                    ReadFile(tree.TempFilePath(1)) == NewFile;
        givenBack[i] = leftUnderTemporaryName[i] || (hasUserInfo && ReadFile(tree.UserInfoPath(1)) == NewFile);
        ProgramRun next = tree.Run({tree.ConfigPath(), "/L"});
        next.standardInput = "JOHN SMITH\n";
        next.fakeTime = "@2026-12-22 11:00:00";
        nextRuns.push_back(next);
    }
    const std::vector<ProgramResult> next = RunSideBySide(nextRuns);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const BbsTree& tree = *runs[i].tree;
        SCOPED_TRACE("step " + std::to_string(c.call.step) + " " + c.call.call + " " + c.call.name + ", " + c.fault);
        EXPECT_EQ(killed[i].endingSignal, SIGKILL) << "exit " << killed[i].exitCode;
        if (c.call.step > erase || (c.call.step == erase && c.fault == "kill-after")) {
            EXPECT_TRUE(givenBack[i]) << "the erase comes only after the new file is on the disk";
        }
        EXPECT_EQ(next[i].exitCode, 0) << next[i].standardOutput << next[i].standardError;
        // 20 minutes, 32 given back by the killed run if it got that far, 45
        // by this one. A node file whose old name went with the erase is
        // named anew.
        EXPECT_EQ(::NodeFile(tree, 1), JoinCrLf(NodeFile(givenBack[i] ? "97" : "65")));
        EXPECT_FALSE(FileExistsOnHost(tree.TempFilePath(1)));
        const bool noted = next[i].standardError.find(
                               "vellamore: node 1: rewrite cut short finished: tnew.dat became userinfo.dat\n") !=
                           std::string::npos;
        EXPECT_EQ(noted, leftUnderTemporaryName[i]) << next[i].standardError;
    }
}

// The run-time error the BBS sees when one file call of the give-back fails
// with a host error: the DOS error of that errno for that kind of call. A
// create refuses a link in the file's place as DOS refuses a name it cannot
// make; a write that finds the disk full puts fewer bytes than it was given.
struct OperationCall {
    const char* operation;
    const char* call; // the watched call that fails, as VELLAMORE_FAULT_AT names it
};

const OperationCall Operations[] = {
    {"open", "open userinfo.dat"},  {"create", "open TNEW.DAT"},     {"read", "read userinfo.dat"},
    {"write", "write TNEW.DAT"},    {"erase", "unlink userinfo.dat"}, {"rename", "rename TNEW.DAT"},
};

struct ErrnoErrors {
    const char* hostError;
    int errors[std::size(Operations)]; // in the order of Operations
};

const ErrnoErrors ErrnoTable[] = {
    //            open create read write erase rename
    {"ENOENT",  {  2,    2,    2,   2,    2,    2}},
    {"ENOTDIR", {  3,    3,    3,   3,    3,    3}},
    {"ELOOP",   {  3,    5,    3,   3,    3,    3}},
    {"EMFILE",  {  4,    4,    4,   4,    4,    4}},
    {"EACCES",  {  5,    5,    5,   5,    5,    5}},
    {"EXDEV",   { 17,   17,   17,  17,   17,   17}},
    {"EROFS",   {150,  150,  150, 150,  150,  150}},
    {"ENOSPC",  {  5,    5,  160, 101,    5,    5}},
    {"EIO",     {162,  162,  161, 160,  162,  162}},
    {"ESTALE",  {152,  152,  152, 152,  152,  152}},
};

TEST(GiveBackFaults, EachHostErrorOfEachFileCallEndsWithItsDosError)
{
    struct Case {
        std::string name;
        int error;
    };
    std::vector<Case> cases;
    std::vector<std::unique_ptr<FaultRun>> runs;
    std::vector<ProgramRun> programRuns;
    for (const ErrnoErrors& row : ErrnoTable) {
        for (std::size_t op = 0; op < std::size(Operations); ++op) {
            cases.push_back({std::string(Operations[op].operation) + " with " + row.hostError, row.errors[op]});
            runs.push_back(std::make_unique<FaultRun>());
            programRuns.push_back(
                FaultyRun(*runs.back()->tree, *runs.back()->logDir / "calls", 0, row.hostError, Operations[op].call));
        }
    }
    const std::vector<ProgramResult> results = RunSideBySide(programRuns);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        char report[32];
        std::snprintf(report, sizeof report, "Runtime error %03d at ", cases[i].error);
        EXPECT_EQ(results[i].exitCode, cases[i].error) << cases[i].name << ": " << results[i].standardOutput;
        EXPECT_EQ(results[i].standardOutput.rfind(report, 0), 0u) << cases[i].name << ": " << results[i].standardOutput;
    }
}

} // namespace
