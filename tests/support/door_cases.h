#pragma once
// Runs of the door that both builds can make: the Linux program and the DOS
// program in DOSBox take the same tree, arguments, keys and caller, and
// must give the same exit code, screen, files and bytes to the caller.
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bbs_tree.h"
#include "tests/support/dosbox_run.h"
#include "tests/support/scripted_caller.h"

struct DoorCase {
    std::string name;
    std::vector<std::string> config; // the configuration file's lines; empty: there is none
    std::string lineEnd = "\r\n";    // of the configuration file and the node's file
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> dropFiles;
    // Settings of the run: the environment on Linux and Windows, SET in the
    // DOS program's batch file.
    std::vector<std::pair<std::string, std::string>> environment;
    // vellamore.ini beside the configuration file; empty: there is none. The
    // DOS program has no settings file, and does not run such a case.
    std::string settingsFile;
    int node = 0;                    // the node whose user file is written (0: none)
    bool nodeFile = true;            // false: the node's directory only
    bool caller = false;             // a caller on COM1
    std::vector<CallerStep> script;
    std::string keys;                // typed at the local keyboard; CR is Enter
    // Ctrl-C typed at the keyboard: after the keys (a local logon), or once
    // the title shows (a caller's run).
    bool ctrlC = false;
    bool ctrlBreak = false;          // on DOS the break key (INT 1Bh) in place of Ctrl-C
    // The IRQ argument; the card stays on COM1's IRQ 4, so with another IRQ
    // nothing is received, and the override's vector is the one given back.
    int irq = 0;
    int exitCode = 0;
    std::string report;              // standard output begins with it (empty: nothing written)
    bool title = false;              // the title shows
    std::string statusName;          // row 24 of the status line begins with it
    std::string line8;               // line 8 of the node's file afterwards
    // The door's wait between the RIP query and the title (0: not checked),
    // which the caller measures within WaitedFor's bounds.
    double titleAfterQuery = 0;
};

std::vector<DoorCase> SharedDoorCases();
inline void PrintTo(const DoorCase& doorCase, std::ostream* out) { *out << doorCase.name; }

// The user file every case's node starts with: logon at 10:15, 20 minutes.
std::vector<std::string> CaseUserInfo();
// Lays out the case's configuration, drop files and node file in the tree.
void WriteCase(const DoorCase& doorCase, const BbsTree& tree);

// The DOSBox run of a case written into `tree`: its drive R:, arguments and
// keys, and for a Ctrl-C case where and when the Ctrl-C is typed.
DosboxRun DosboxRunOf(const DoorCase& c, const BbsTree& tree);

// What a run of a case left, for one build to be held against another.
struct CaseRun {
    int exitCode = -1;
    bool timedOut = false;
    int endingSignal = 0;
    std::string standardOutput;
    ScreenImage screen;
    std::string received;
    double titleAfterQuery = -1; // seconds from the RIP query to the title at the caller
    std::string userInfo;
    std::string log;
};

// The run of a program on a case's tree with the case's arguments: the
// Linux door's (BbsTree::Run) or another build's with the same settings.
using CaseProgram = std::function<ProgramRun(const BbsTree& tree, const std::vector<std::string>& arguments)>;

// Runs the case on a fresh tree with the program, its caller on COM1, its
// keys on standard input and its Ctrl-C as SIGINT, at 10:47.
CaseRun RunDoorCase(const DoorCase& doorCase, const CaseProgram& program);

// How a run that did not exit ended: timed out, or the signal that ended it.
std::string HowItEnded(const CaseRun& run);
// Seconds from the RIP query to the title at the caller; negative when either never came.
double TitleAfterQuery(const ScriptedCaller& caller);
// A node directory under the tree's root, spelled in some case, with its
// files before a give-back at 10:47 and after it.
struct NodeNameCase {
    std::string name;
    std::string nodeDirectory;
    BbsTree::Files before, after;
};
// The node file (the case user file) given back, as CR LF text.
std::string CaseUserInfoGivenBack();
// The trees both hosts' doors keep the names in: capitals, mixed case, a
// temporary file left in small letters by an earlier run.
std::vector<NodeNameCase> MixedCaseNodeTrees();
// Runs every case side by side, each by `run` on a fresh tree whose node
// directory is laid out as the case's `before`, and expects exit code 0
// and the case's `after`.
void ExpectNodeDirectoriesAfterGiveBack(const std::vector<NodeNameCase>& cases,
                                        const std::function<ProgramResult(const BbsTree&)>& run);

// The node's file as the door left it (DOS writes its names in capitals).
std::string NodeFile(const BbsTree& tree, int node);
