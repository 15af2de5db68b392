#pragma once
// Runs the Windows program build/windows/vellamore.exe under wine64 as a
// sysop on Windows runs it: the tree's drive R: and the screen dump given
// as Windows paths (Wine's drive Z: is the Linux root), one Wine prefix in
// the build directory for every run, Wine's own messages off.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/bbs_tree.h"
#include "tests/support/run_program.h"

// What the test BBS sends the caller on the line it kept, after the door.
extern const std::string BackAtTheBbs;

// The Windows path of a Linux path, on Wine's drive Z:.
std::string WindowsPath(const std::string& linuxPath);

// Wine and vellamore.exe: the command that runs the Windows door.
std::vector<std::string> WineDoorCommand();
// The environment that Wine and the Windows door take, with the tree as drive R:.
std::map<std::string, std::string> WineEnvironment(const BbsTree& tree);

// vellamore.exe with the tree as drive R: and the tree's screen dump.
ProgramRun WineDoorRun(const BbsTree& tree, const std::vector<std::string>& arguments);

// The test BBS (tests/windows/test_bbs.cpp) with the same settings: it takes
// a caller on loopback `port`, writes R:\DROP\`dropFile` from `dropText`
// with the caller's socket handle for every "{HANDLE}", and starts
// vellamore.exe with `arguments` (with `errorOnLine`, that socket as its
// standard error too).
// The test BBS as another door that holds the lock of `directory` (a Linux
// path) for `seconds`, whole or `shared`, writing `marker` (a Linux path)
// once it has it.
ProgramRun WineLockHolderRun(const BbsTree& tree, const std::string& directory, int seconds, const std::string& marker,
                             bool shared = false);
// The test BBS as another door that holds `file` (a Linux path) open for
// reading for `seconds`, writing `marker` once it has it open.
ProgramRun WineOpenHolderRun(const BbsTree& tree, const std::string& file, int seconds, const std::string& marker);

ProgramRun WineBbsRun(const BbsTree& tree, uint16_t port, const std::string& dropFile, const std::string& dropText,
                      const std::vector<std::string>& arguments, bool errorOnLine = false);
