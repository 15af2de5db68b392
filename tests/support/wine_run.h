#pragma once
// Runs the Windows programs build/windows/vellamore.exe (64-bit, under
// wine64) and build/windows32/vellamore.exe (32-bit, under Wine's 32-bit
// loader) as a sysop on Windows runs them: the tree's drive R: and the
// screen dump given as Windows paths (Wine's drive Z: is the Linux root),
// one Wine prefix in the build directory for every run of each width,
// Wine's own messages off. The width under test is the 64-bit one, or the
// 32-bit one when VELLAMORE_TEST_WINDOWS is "win32".
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/bbs_tree.h"
#include "tests/support/run_program.h"

// The programs of one Windows width and the Wine that runs them.
struct WindowsWidth {
    std::string wine;    // the Wine loader
    std::string door;    // vellamore.exe
    std::string testBbs; // tests/windows/test_bbs.cpp, built for this width
    std::string prefix;  // the Wine prefix
};

extern const WindowsWidth Windows64;
extern const WindowsWidth Windows32;
bool Testing32BitWindows();
const WindowsWidth& WindowsUnderTest();

// What the test BBS sends the caller on the line it kept, after the door.
extern const std::string BackAtTheBbs;

// The Windows path of a Linux path, on Wine's drive Z:.
std::string WindowsPath(const std::string& linuxPath);

// Wine and vellamore.exe of the width under test: the command that runs the Windows door.
std::vector<std::string> WineDoorCommand();
// The environment that Wine and the Windows door take, with the tree as drive R:.
std::map<std::string, std::string> WineEnvironment(const BbsTree& tree, const WindowsWidth& width = WindowsUnderTest());

// vellamore.exe with the tree as drive R: and the tree's screen dump.
ProgramRun WineDoorRun(const BbsTree& tree, const std::vector<std::string>& arguments);

// The test BBS as another door that holds the lock of `directory`, whole or
// `shared`, writing `marker` once it has it and letting it go once the
// file `release` is there (Linux paths all).
ProgramRun WineLockHolderRun(const BbsTree& tree, const std::string& directory, const std::string& release,
                             const std::string& marker, bool shared = false);
// The test BBS as another door that holds `file` open for reading, from
// `marker` written until `release` is there.
ProgramRun WineOpenHolderRun(const BbsTree& tree, const std::string& file, const std::string& release,
                             const std::string& marker);

// The test BBS (tests/windows/test_bbs.cpp) with the same settings: it takes
// a caller on loopback `port`, writes R:\DROP\`dropFile` from `dropText`
// with the caller's socket handle for every "{HANDLE}", and starts
// vellamore.exe with `arguments` (with `errorOnLine`, that socket as its
// standard error too).
ProgramRun WineBbsRun(const BbsTree& tree, uint16_t port, const std::string& dropFile, const std::string& dropText,
                      const std::vector<std::string>& arguments, bool errorOnLine = false);
// The same with the test BBS of `bbs` starting the door program `door` (a
// Linux path): a 64-bit BBS starting the 32-bit door.
ProgramRun WineBbsRunOf(const WindowsWidth& bbs, const std::string& door, const BbsTree& tree, uint16_t port,
                        const std::string& dropFile, const std::string& dropText,
                        const std::vector<std::string>& arguments, bool errorOnLine = false);
