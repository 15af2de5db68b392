// The node file's rewrite under failing file calls: every watched call of
// the give-back (found by a first run that only numbers them) fails in turn
// with a full disk, an I/O error, no free descriptor, a short write, or the
// process killed just before or just after it. Whatever happens, the node's
// data is the old file, the complete new file, or the complete new file
// under the temporary name with the old one erased: never less.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <sstream>

#include "tests/support/bbs_tree.h"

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

ProgramRun FaultyRun(const BbsTree& tree, const std::string& log, int step, const std::string& fault)
{
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteUserInfo(1, NodeFile("20"));
    ProgramRun run = tree.Run({tree.ConfigPath(), "/L"});
    run.standardInput = "JOHN SMITH\n";
    run.fakeTime = std::string("@2026-12-22 ") + RunTime;
    run.preload = FILE_FAULT_SHIM;
    run.environment["VELLAMORE_FAULT_DIR"] = tree.NodeDirectory(1);
    run.environment["VELLAMORE_FAULT_LOG"] = log;
    if (step > 0) {
        run.environment["VELLAMORE_FAULT_STEP"] = std::to_string(step);
        run.environment["VELLAMORE_FAULT"] = fault;
    }
    return run;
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
    const int create = StepOf(calls, "open", "tnew.dat");
    const int lastWrite = [&] {
        int last = -1;
        for (const WatchedCall& call : calls)
            if (call.call == "write" && call.name == "tnew.dat")
                last = call.step;
        return last;
    }();
    const int dataSync = StepOf(calls, "fdatasync", "tnew.dat", lastWrite);
    const int closeTemp = StepOf(calls, "close", "tnew.dat");
    const int erase = StepOf(calls, "unlink", "userinfo.dat");
    const int eraseSync = StepOf(calls, "fsync", ".", erase);
    const int rename = StepOf(calls, "rename", "tnew.dat");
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
        if (call.call == "write")
            cases.push_back({call, "short"});
    }
    // Each run shows the title for four seconds: run them side by side, a
    // batch at a time.
    constexpr std::size_t Batch = 16;
    std::vector<FaultRun> runs(cases.size());
    for (std::size_t first = 0; first < cases.size(); first += Batch) {
        std::vector<std::future<ProgramResult>> batch;
        for (std::size_t i = first; i < std::min(cases.size(), first + Batch); ++i) {
            const ProgramRun run = FaultyRun(*runs[i].tree, *runs[i].logDir / "calls", cases[i].call.step, cases[i].fault);
            batch.push_back(std::async(std::launch::async, [run] { return RunVellamore(run); }));
        }
        for (std::size_t i = first; i < std::min(cases.size(), first + Batch); ++i)
            runs[i].result = batch[i - first].get();
    }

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
            << "userinfo.dat " << (hasUserInfo ? "\"" + userInfo + "\"" : "missing") << ", tnew.dat "
            << (hasTemp ? "\"" + temp + "\"" : "missing");
        if (c.fault == "short") {
            // The rest goes out with the next call: nothing is lost.
            EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
            EXPECT_TRUE(newFile);
        } else if (c.fault == "kill-before" || c.fault == "kill-after") {
            EXPECT_EQ(result.exitCode, -1);
        } else if (!newFile) {
            // A failure that changed the outcome is reported, never a quiet 0.
            EXPECT_NE(result.exitCode, 0) << result.standardOutput;
            EXPECT_EQ(result.standardOutput.rfind("Runtime error ", 0), 0u) << result.standardOutput;
        }
    }
}

} // namespace
