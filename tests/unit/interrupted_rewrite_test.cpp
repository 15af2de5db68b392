// A node left between the erase of its file and the rename of the new one:
// what reads as a whole node file, and what the next give-back finishes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/interrupted_rewrite.h"
#include "platform/file_codes.h"
#include "platform/virtual_pc/os/host_files.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/door_call.h"
#include "tests/support/run_program.h"
#include "tests/support/short_strings.h"

namespace {

// These DOS paths lead to the same files as the fixture's userInfo and temp, but only while drive
// R is mounted. The code under test gets the DOS form, while the tests prepare and inspect files
// through the host form.
const String UserInfo = AsString("r:\\node3\\userinfo.dat");
const String Temp = AsString("r:\\node3\\tnew.dat");

std::string NodeText(const std::string& minutes) { return JoinCrLf(NumberedUserInfo("10:15", minutes)); }

class InterruptedRewrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeDirectories(node);
        MountDrives({{'R', drive.path()}});
    }
    // The mount table lives outside the fixture, so without this, R would go on pointing into a
    // temporary directory that is about to disappear.
    void TearDown() override { MountDrives({}); }

    TempDir drive;
    const std::string node = drive / "node3";
    const std::string userInfo = node + "/userinfo.dat";
    const std::string temp = node + "/tnew.dat";
};

TEST_F(InterruptedRewrite, TellsAWholeNodeFileFromOneACrashCut)
{
    const std::string whole = NodeText("52");
    std::vector<std::string> longLine = NumberedUserInfo("10:15", "52");
    // This pair pins the limit on line length: 255 characters still pass, and the one added below
    // makes 256, which must fail.
    longLine[2] = std::string(255, 'x');
    std::vector<std::string> tooLong = longLine;
    tooLong[2] += "x";
    struct Case {
        std::string name;
        std::string content;
        bool whole;
    };
    const Case cases[] = {
        {"as the give-back writes it", whole, true},
        {"a line of 255 characters", JoinCrLf(longLine), true},
        {"a negative minutes line", NodeText("-2"), true},
        {"empty", "", false},
        {"cut after 17 lines", whole.substr(0, whole.rfind("\r\n", whole.size() - 3) + 2), false},
        {"cut inside line 18", whole.substr(0, whole.size() - 3), false},
        {"cut between CR and LF", whole.substr(0, whole.size() - 1), false},
        {"a 19th line", whole + "more\r\n", false},
        {"bytes after line 18", whole + "x", false},
        {"lone LF line ends", std::string(18, '\n'), false},
        {"a Ctrl-Z inside", std::string(whole).replace(2, 1, "\x1a"), false},
        {"a line of 256 characters", JoinCrLf(tooLong), false},
        {"minutes that are no number", NodeText("abc"), false},
        {"no minutes", NodeText(""), false},
        {"minutes longer than the door writes them", NodeText("1234567"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(temp, c.content);
        EXPECT_EQ(ReadsAsWholeNodeFile(Temp), c.whole);
    }
    // The last case left its file behind, so it has to go before the missing file can be tested.
    std::remove(temp.c_str());
    EXPECT_FALSE(ReadsAsWholeNodeFile(Temp)) << "a missing file";
}

// A node without its file is mended only from a whole new file: under
// Linux the erase leaves no copy aside to go back to.
TEST_F(InterruptedRewrite, PutsAWholeNewFileInThePlaceOfAMissingNodeFileAndTouchesNothingElse)
{
    struct Case {
        std::string name;
        std::string temp; // "-": none
        uint16_t result;
        std::string userInfoAfter;
        std::string tempAfter;
    };
    const std::string fresh = NodeText("52"), cut = fresh.substr(0, 40);
    const Case cases[] = {
        {"new file whole", fresh, 0, fresh, "-"},
        {"new file cut", cut, DosError::FileNotFound, "-", cut},
        {"no new file", "-", DosError::FileNotFound, "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one directory, and the first ends with USERINFO.DAT in place. Both
        // spellings are removed, since they are separate files on a case-sensitive host; otherwise
        // a later case would find a node file that should be missing.
        std::remove(userInfo.c_str());
        std::remove((node + "/USERINFO.DAT").c_str());
        std::remove(temp.c_str());
        if (c.temp != "-")
            WriteFile(temp, c.temp);
        EXPECT_EQ(FinishInterruptedRewrite(UserInfo, Temp, 3), c.result);
        // The old file's name went with it: the new one is named as DOS names it.
        const std::string named = node + "/USERINFO.DAT";
        EXPECT_FALSE(FileExistsOnHost(userInfo));
        // "-" stands for a missing file, which keeps it distinct from an empty one. After success
        // the new file must be gone from its old name; after a failure a cut one must remain
        // unchanged.
        EXPECT_EQ(FileExistsOnHost(named) ? ReadFile(named) : "-", c.userInfoAfter);
        EXPECT_EQ(FileExistsOnHost(temp) ? ReadFile(temp) : "-", c.tempAfter);
    }
}

} // namespace
