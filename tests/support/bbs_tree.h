#pragma once
// A temporary BBS tree as drive R: for end-to-end runs: the configuration
// file, a drop directory and the nodes' user-information files.
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

class BbsTree {
public:
    BbsTree();

    const std::string& root() const { return dir_.path(); }
    std::string HostPath(const std::string& relative) const { return dir_ / relative; }
    std::string ConfigPath() const { return dir_ / "door.cfg"; }
    std::string ScreenDumpPath() const { return dir_ / "screen.bin"; }
    std::string NodeDirectory(int node) const;
    std::string UserInfoPath(int node) const { return NodeDirectory(node) + "/userinfo.dat"; }
    std::string TempFilePath(int node) const { return NodeDirectory(node) + "/TNEW.DAT"; }

    // Writes the configuration file from its lines, each ended by CR LF.
    void WriteConfig(const std::vector<std::string>& lines) const;
    // Writes a drop file (or any file) into R:\DROP\ under the given name.
    void WriteDropFile(const std::string& name, const std::string& content) const;
    std::string DropDirectory() const { return dir_ / "drop"; }
    // Writes node N's user-information file from its lines, each ended by CR LF.
    void WriteUserInfo(int node, const std::vector<std::string>& lines) const;
    std::vector<std::string> UserInfoLines(int node) const;
    // A host file name and its content.
    using Files = std::map<std::string, std::string>;
    // Replaces the tree's node directories (in small letters) by the one
    // directory `nodeDirectory` under the root, spelled in any case, holding `files`.
    void WriteNodeDirectory(const std::string& nodeDirectory, const Files& files) const;
    // The files of that directory (the Windows door's lock file left out).
    Files NodeDirectoryFiles(const std::string& nodeDirectory) const;

    // A run with drive R: on this tree, no local screen and a screen dump.
    ProgramRun Run(const std::vector<std::string>& arguments) const;
    ScreenImage Screen() const { return ReadScreenImage(ScreenDumpPath()); }

private:
    TempDir dir_;
};

// Lines of a DOS text file (CR LF endings), as written; a last line without
// a line end is included.
std::vector<std::string> SplitCrLf(const std::string& content);
std::string JoinCrLf(const std::vector<std::string>& lines);
// The screen's text from row `row` on, `rows` rows of 80 characters joined,
// trailing blanks removed: a message that wraps reads as one text.
std::string ScreenText(const ScreenImage& screen, int row, int rows);
