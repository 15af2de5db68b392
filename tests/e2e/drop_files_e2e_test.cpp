/*
 * Runs the whole door program on drop files of eight BBS formats and checks what the sysop sees,
 * which node gets its time back and which report a bad file brings. Each test builds a fresh
 * BbsTree, drops files into it, adds node files, runs the door with the clock set to 10:47 and
 * then reads the tree again. The status line is gone when the door has ended, so the caller tests
 * run it on a pty and feed its output to TerminalScreen, which collects the states of rows 24 and
 * 25 along the way. The report tests need only the screen dump left after the run.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <map>
#include <poll.h>
#include <pty.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/string_helpers.h"
#include "tests/support/case_names.h"
#include "tests/support/door_call.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_caller.h"

namespace {

std::string Line(const std::string& content, int number)
{
    std::size_t start = 0;
    for (int line = 1; line < number; ++line)
        start = content.find("\r\n", start) + 2;
    return content.substr(start, content.find("\r\n", start) - start);
}

// The sysop's terminal as the program draws on it: the cursor moves, the
// clear and the characters of the host's terminal view (colours are
// ignored), enough to read back rows of text.
class TerminalScreen {
public:
    // The parser's state lives in the members, so an escape sequence or a UTF-8 character split
    // between two reads goes on where it stopped.
    void Feed(const char* bytes, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            Step(static_cast<unsigned char>(bytes[i]));
    }

    // Rows count from 1, as on the DOS screen. Trailing spaces are cut, so a blank row gives an
    // empty string and tests can compare text without padding.
    std::string Row(int row) const
    {
        std::string text;
        for (const std::string& cell : cells_[static_cast<std::size_t>(row - 1)])
            text += cell;
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }

private:
    // Escape sequences as ECMA-35 has them: intermediates (0x20 to 0x2F,
    // as the "(" of ESC ( B, the character set terminfo's sgr0 puts back)
    // and then one final byte.
    enum class State { Ground, Escape, EscapeIntermediate, Csi };
    // Needed both right after ESC and inside the sequence. For ESC ( B, the "(" is 0x28 and leads
    // to EscapeIntermediate, and "B" ends the sequence. Without this the "B" would land on the
    // screen as text.
    static bool Intermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }

    // Takes one byte through the state machine. Bytes inside an escape sequence return early from
    // the switch, so only those in the Ground state reach the character handling below it.
    void Step(unsigned char byte)
    {
        switch (state_) {
        case State::Escape:
            state_ = byte == '[' ? State::Csi : Intermediate(byte) ? State::EscapeIntermediate : State::Ground;
            // Clears what the last sequence left, or the next cursor move would be read with old
            // digits in front.
            parameters_.clear();
            return;
        case State::EscapeIntermediate:
            if (!Intermediate(byte))
                state_ = State::Ground;
            return;
        case State::Csi:
            // A CSI sequence ends at the first byte from 0x40 to 0x7E; what comes before is kept
            // as parameters. ESC [ 24;1 H thus collects "24;1" and acts on the H.
            if (byte < 0x40 || byte > 0x7E) {
                parameters_.push_back(static_cast<char>(byte));
                return;
            }
            state_ = State::Ground;
            // Only the cursor move and the clear of the whole screen have an effect. Other
            // sequences, such as the colours that end in "m", are swallowed here so that their
            // bytes do not become text.
            if (byte == 'H')
                MoveTo(parameters_);
            else if (byte == 'J' && parameters_ == "2")
                Clear();
            return;
        case State::Ground:
            break;
        }
        if (byte == 0x1B) {
            state_ = State::Escape;
            return;
        }
        // Control characters, CR and LF among them, are dropped without moving the cursor: this
        // screen follows only the explicit cursor moves.
        if (byte < 0x20)
            return;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. It is put on the screen once the
        // last one has come, so that it takes one cell and not two or three.
        if ((byte & 0xC0) == 0x80) {
            glyph_.push_back(static_cast<char>(byte));
            if (--continuation_ == 0)
                Put();
            return;
        }
        glyph_.assign(1, static_cast<char>(byte));
        // The lead byte tells how many bytes follow: 0xE2, as in the line-drawing characters,
        // gives 2, and 0x41 gives 0 and is drawn at once.
        continuation_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        if (continuation_ == 0)
            Put();
    }

    // Turns the terminal's row and column, which count from 1, into indexes from 0: "24;1" becomes
    // row 23, column 0, as atoi stops at the semicolon. Empty parameters mean the top left corner,
    // and a missing column means the first.
    void MoveTo(const std::string& parameters)
    {
        const std::size_t separator = parameters.find(';');
        row_ = parameters.empty() ? 0 : std::atoi(parameters.c_str()) - 1;
        column_ = separator == std::string::npos ? 0 : std::atoi(parameters.c_str() + separator + 1) - 1;
    }

    // Leaves the cursor where it is, as the terminal's own clear does.
    void Clear()
    {
        for (auto& row : cells_)
            row.fill(" ");
    }

    // A character outside the 25 by 80 cells is dropped, but the column still moves on. There is
    // no wrap: after column 80, text is lost until the next cursor move.
    void Put()
    {
        if (row_ >= 0 && row_ < 25 && column_ >= 0 && column_ < 80)
            cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = glyph_;
        ++column_;
    }

    State state_ = State::Ground;
    std::string parameters_;
    // The bytes of the character being put together, kept as one string because a cell holds a
    // whole UTF-8 character.
    std::string glyph_;
    // Continuation bytes still to come for glyph_; 0 when no character is open.
    int continuation_ = 0;
    int row_ = 0;
    int column_ = 0;
    // Cells start as spaces, not as empty strings: Row joins them, and an empty cell would pull
    // the text behind it to the left.
    std::array<std::array<std::string, 80>, 25> cells_ = [] {
        std::array<std::array<std::string, 80>, 25> cells;
        for (auto& row : cells)
            row.fill(" ");
        return cells;
    }();
};

// What a run on the pty leaves for the tests: the exit code and the status rows, kept as a set so
// that a state read many times counts once.
struct TerminalRun {
    // Stays -1 unless the program ends by itself, so a door killed at the deadline cannot pass for
    // one that ended with 0.
    int exitCode = -1;
    // Every state rows 24 and 25 of the terminal were seen in.
    std::set<std::pair<std::string, std::string>> statusRows;
};

// Runs the program with the controlling terminal a pty, drawing the local
// screen there as it does for a sysop.
TerminalRun RunOnTerminal(const std::vector<std::string>& arguments, std::map<std::string, std::string> environment)
{
    // The child gets only the environment built here, so these few are handed on from the test's
    // own. emplace leaves a value the caller has already given.
    for (const char* name : {"PATH", "HOME", "LANG"})
        if (const char* value = std::getenv(name))
            environment.emplace(name, value);
    // Set by assignment, unlike the three above, because the run needs a terminal type whose
    // sequences TerminalScreen reads and the screen on the tty, whatever was passed in.
    environment["TERM"] = "xterm-256color";
    environment["VELLAMORE_SCREEN"] = "tty";
    std::vector<std::string> argv = DoorCommand();
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Both lists are made before the fork, which leaves the child nothing to do but start the
    // program.
    std::vector<std::string> envp;
    for (const auto& [name, value] : environment)
        envp.push_back(name + "=" + value);

    // The same 25 rows and 80 columns as TerminalScreen, so that the program lays out its status
    // line where the tests look for it.
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    // forkpty gives the child a session of its own with the pty as its controlling terminal and as
    // its standard input, output and error. The parent reads all of that through master.
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0)
        ExecProgram(argv, envp);

    TerminalRun run;
    TerminalScreen screen;
    // Measured on the test's own steady clock, so the faked time given to the door does not touch
    // it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{master, POLLIN, 0};
        // Nothing came within a second, or the wait was interrupted: go round again, which checks
        // the deadline even when the door stays silent.
        if (poll(&ready, 1, 1000) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(master, buffer, sizeof buffer);
        // On Linux a read from the master fails with EIO once the last process has closed the
        // other side, so an error here is the usual end and not a failure.
        if (got <= 0)
            break; // the program has ended and closed the terminal
        screen.Feed(buffer, static_cast<std::size_t>(got));
        // The rows are noted after each read, since a later read may already hold the clear at the
        // door's end. A half-drawn status line may get into the set too, which is why the tests
        // look for one matching state among many.
        run.statusRows.emplace(screen.Row(24), screen.Row(25));
    }
    close(master);
    int status = 0;
    // WNOHANG returns 0 for a child that is still running. It is killed and then waited for, so
    // that it neither outlives the test nor stays behind as a zombie.
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Preloaded by hand for the pty run, which starts the door through ExecProgram; the other runs set
// fakeTime on ProgramRun instead.
constexpr const char* FakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// A BBS tree on drive R: with the drop directory and the node directories,
// and a configuration file for the BBS type.
class BbsTree {
public:
    // Writes door.cfg with five lines: the BBS type, the drop path, the sysop's name, an empty
    // line and "0". The host directory made here is r/drop whatever dropLine says, so a test that
    // names another path has no drop files there.
    BbsTree(const std::string& bbsType, const std::string& dropLine = "r:\\drop", const std::string& lineEnd = "\r\n")
    {
        MakeDirectories(root / "r/drop");
        WriteFile(root / "door.cfg", bbsType + lineEnd + dropLine + lineEnd + "Pat Sysop" + lineEnd + lineEnd + "0" + lineEnd);
    }

    void Drop(const std::string& name, const std::string& content) const { WriteFile(DropPath(name), content); }
    std::string DropPath(const std::string& name) const { return root / ("r/drop/" + name); }

    // Path on the host of a node's user file, in lower case. Tests read it before and after the
    // run to see where the minutes went.
    std::string UserInfo(int node) const
    {
        return root / ("r/wc30/wcwork/node" + std::to_string(node) + "/userinfo.dat");
    }

    // Each node gets the same example file, so the nodes start out byte for byte alike. The tests
    // rely on that when they compare another node's file with the caller's earlier content.
    void AddNode(int node) const
    {
        MakeDirectories(root / ("r/wc30/wcwork/node" + std::to_string(node)));
        WriteFile(UserInfo(node), ReadFile(std::string(VELLAMORE_SOURCE_DIR) + "/examples/r/wc30/wcwork/node1/userinfo.dat"));
    }

    // A run without a terminal: the local screen is drawn nowhere, and the dump is what is left to
    // read. Enough for the reports, which stay on the screen after the door has ended.
    ProgramResult Run() const
    {
        ProgramRun run;
        run.arguments = {root / "door.cfg"};
        run.environment = {{"VELLAMORE_DRIVE_R", root / "r"},
                           {"VELLAMORE_SCREEN", "none"},
                           {"VELLAMORE_SCREEN_DUMP", root / "screen.bin"}};
        run.fakeTime = "@2026-12-22 10:47:00";
        return RunVellamore(run);
    }

    TerminalRun RunOnTerminal(std::map<std::string, std::string> environment = {}) const
    {
        // insert keeps entries that are already there, so a test can replace any of these
        // settings. The monotonic clock stays real, because only the time of day has to be 10:47
        // and the door's waits must still run out.
        environment.insert({{"VELLAMORE_DRIVE_R", root / "r"},
                            {"VELLAMORE_SCREEN_DUMP", root / "screen.bin"},
                            {"LD_PRELOAD", FakeTimeLibrary},
                            {"FAKETIME", "@2026-12-22 10:47:00"},
                            {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
                            {"FAKETIME_NO_CACHE", "1"}});
        // The leading colons are needed: the member function of the same name hides the free one.
        return ::RunOnTerminal({root / "door.cfg"}, environment);
    }

    // Reads the dump the door writes, so it is of use only after a run.
    ScreenImage Screen() const { return ReadScreenImage(root / "screen.bin"); }

    TempDir root;
};

// One caller per BBS type, with the drop files that describe him and what the door must make of
// them.
struct CallerRun {
    const char* bbsType;
    int node; // the caller's node, from the drop file (1 for formats without one)
    const char* rate; // as the status line shows it
    std::vector<std::pair<std::string, std::string>> files;
};

// GoogleTest prints the parameter through this, so a failure names the BBS type and not the raw
// bytes of the struct.
void PrintTo(const CallerRun& run, std::ostream* out) { *out << run.bbsType; }

// Starts from the sample files and sets the COM port to 0 in each, on the line or byte where that
// format keeps it. That makes the caller a local one, so these runs need no serial line and no
// scripted caller. The nodes differ between the rows so that giving the time to a fixed node would
// show.
std::vector<CallerRun> CallerRuns()
{
    const std::string pcboard = Fixture("pcboard_sys/PCBOARD.SYS");
    return {
        {"GAP", 3, "(LOCAL)", {{"DOOR.SYS", WithLines(Fixture("door_sys/DOOR.SYS"), {{1, "COM0:"}})}}},
        {"RBBS", 1, "(19200)", {{"DORINFO1.DEF", WithLines(Fixture("dorinfo1_def/DORINFO1.DEF"), {{4, "COM0"}})}}},
        {"WC", 4, "(19200)", {{"CALLINFO.BBS", WithLines(Fixture("callinfo_bbs/CALLINFO.BBS"), {{29, "COM0"}})}}},
        {"SF", 2, "(14400)", {{"SFDOORS.DAT", WithLines(Fixture("sfdoors_dat/SFDOORS.DAT"), {{6, "0"}})}}},
        {"WWIV", 1, "(9600)", {{"CHAIN.TXT", WithLines(Fixture("chain_txt/CHAIN.TXT"), {{21, "0"}})}}},
        {"TRIBBS", 2, "(28800)", {{"TRIBBS.SYS", WithLines(Fixture("tribbs_sys/TRIBBS.SYS"), {{12, "0"}})}}},
        {"PCB", 3, "(14400)", {{"PCBOARD.SYS", WithBytes(pcboard, 125, "0")}, {"USERS", Fixture("pcboard_sys/USERS")}}},
        {"DOOR32", 2, "(19200)", {{"door32.sys", WithLines(Fixture("door32_sys/serial/DOOR32.SYS"), {{2, "0"}})}}},
    };
}

class EachBbsType : public ::testing::TestWithParam<CallerRun> {};

// The caller's name, security level, rate and time left on the status line.
bool ShowsTheCaller(const std::pair<std::string, std::string>& rows, const std::string& rate)
{
    const auto& [top, bottom] = rows;
    // Both rows must match in the same state. The size check comes before the substr, because a
    // shorter row would make the start position wrap round and substr throw. "Time Left : 59" is
    // 14 characters and has to end the row, so 590 would not pass.
    return top.rfind(" JOHN SMITH ", 0) == 0 && bottom.find(" Security Level: 100 ") == 0
           && bottom.find(" " + rate + " ") != std::string::npos && bottom.size() >= 14
           && bottom.substr(bottom.size() - 14) == "Time Left : 59";
}

// Follows a local caller through the whole run: the drop file is read, the status line shows him,
// and his node file alone gets the 32 minutes.
TEST_P(EachBbsType, ShowsTheCallerAndGivesTheTimeBackOnTheCallersNode)
{
    const CallerRun& caller = GetParam();
    BbsTree tree(caller.bbsType);
    for (const auto& [name, content] : caller.files)
        tree.Drop(name, content);
    tree.AddNode(caller.node);
    // A second node that is not the caller's, to show that the time goes nowhere else: node 1, or
    // node 2 if the caller is on node 1.
    const int otherNode = caller.node == 1 ? 2 : 1;
    tree.AddNode(otherNode);
    const std::string before = ReadFile(tree.UserInfo(caller.node));

    const TerminalRun result = tree.RunOnTerminal();

    EXPECT_EQ(result.exitCode, 0) << caller.bbsType;
    bool shown = false;
    std::string seen;
    // Any state that shows the caller in full is enough. The rows that held text are collected as
    // well, so that a failure prints what was on the screen instead.
    for (const auto& rows : result.statusRows) {
        shown = shown || ShowsTheCaller(rows, caller.rate);
        if (!rows.first.empty() || !rows.second.empty())
            seen += "\n|" + rows.first + "\n|" + rows.second;
    }
    EXPECT_TRUE(shown) << caller.bbsType << ": the status line never showed the caller; rows seen:" << seen;
    const std::string after = ReadFile(tree.UserInfo(caller.node));
    // Logon at 10:15 on line 7, the door at 10:47: 32 minutes more on line 8.
    EXPECT_EQ(Line(before, 8), "20") << caller.bbsType;
    EXPECT_EQ(Line(after, 8), "52") << caller.bbsType;
    EXPECT_EQ(WithLines(after, {{8, "20"}}), before) << caller.bbsType << ": only line 8 changes";
    EXPECT_EQ(ReadFile(tree.UserInfo(otherNode)), before) << caller.bbsType << ": another node is left alone";
    for (const auto& [name, content] : caller.files)
        EXPECT_EQ(ReadFile(tree.DropPath(name)), content) << caller.bbsType << ": the drop file is not written";
    const ScreenImage screen = tree.Screen();
    ASSERT_TRUE(screen.valid()) << caller.bbsType;
    // The door must take its status line off the screen before it ends.
    EXPECT_TRUE(screen.RowBlank(24, 7)) << caller.bbsType;
    EXPECT_TRUE(screen.RowBlank(25, 7)) << caller.bbsType;
}

INSTANTIATE_TEST_SUITE_P(DropFilesEndToEnd, EachBbsType, ::testing::ValuesIn(CallerRuns()),
                         NameOfCase);

// The files WWIV 5.9 on Linux wrote for one telnet caller, byte for byte,
// with a door.cfg saved by a Linux editor (LF line ends) and COM1 a line to
// the caller, as the sysop sets it up.
struct RealBbsRun {
    const char* name;
    const char* bbsType;
    const char* fixture; // under tests/fixtures/real-bbs/
    const char* dropName;
    const char* fullName; // as the status line shows them; null: the rows scrolled
    const char* rate;
    // Compared as text with the whole figure behind "Time Left :", so 48 does not match 480.
    int minutesLeft;
    int securityLevel;
    int node; // where the time goes back
    int nodeSetting = 0; // VELLAMORE_NODE; 0 for none
};

void PrintTo(const RealBbsRun& run, std::ostream* out) { *out << run.name; }

// The minutes follow from the files: 2997 seconds are 49 full minutes, the rest is cut off, and
// 2880 is 48 minutes written as seconds but read as minutes. The node comes from the drop file if
// it names one, even against a setting, as the row "another setting" shows with node 2 against
// VELLAMORE_NODE 1. Without one, the setting decides, and without either it is 1, or 0 for
// CALLINFO.BBS.
const std::vector<RealBbsRun> RealBbsRuns = {
    {"WWIV DOOR.SYS", "GAP", "wwiv-door_sys/door.sys", "door.sys", "Pat Caller", "(38400)", 48, 50, 1},
    {"WWIV DORINFO1.DEF", "RBBS", "wwiv-dorinfo1_def/dorinfo1.def", "dorinfo1.def", "PAT CALLER", "(38400)", 48, 50, 1},
    // WWIV writes the rate code 3 (9600) for every rate it has no code for,
    // and no node line: the file ends at line 31.
    {"WWIV CALLINFO.BBS", "WC", "wwiv-callinfo_bbs/callinfo.bbs", "callinfo.bbs", "Pat Caller", "(9600)", 48, 50, 0},
    // 2997.00 seconds left.
    {"WWIV CHAIN.TXT", "WWIV", "wwiv-chain_txt/chain.txt", "chain.txt", "Pat Caller", "(38400)", 49, 50, 1},
    // Comm type 0, and the time left in seconds where minutes belong: a
    // figure of four characters reaches column 80 and scrolls the status
    // rows, so the name row is gone.
    {"WWIV DOOR32.SYS", "DOOR32", "wwiv-door32_sys/door32.sys", "door32.sys", nullptr, "(38400)", 2880, 50, 1},

    {"Synchronet DOOR.SYS", "GAP", "synchronet-door_sys/DOOR.SYS", "DOOR.SYS", "PAT CALLER", "(38400)", 48, 50, 1},
    {"Synchronet DORINFO1.DEF", "RBBS", "synchronet-dorinfo1_def/DORINFO1.DEF", "DORINFO1.DEF", "PAT CALLER",
     "(38400)", 48, 50, 1},
    // Rate code 6.
    {"Synchronet CALLINFO.BBS", "WC", "synchronet-callinfo_bbs/CALLINFO.BBS", "CALLINFO.BBS", "PAT CALLER", "(38400)",
     48, 50, 1},
    {"Synchronet CHAIN.TXT", "WWIV", "synchronet-chain_txt/CHAIN.TXT", "CHAIN.TXT", "PAT CALLER", "(38400)", 48, 50, 1},
    {"Synchronet SFDOORS.DAT", "SF", "synchronet-sfdoors_dat/SFDOORS.DAT", "SFDOORS.DAT", "PAT CALLER", "(38400)", 48,
     50, 1},
    // Line 13 holds the nominal rate of a telnet caller.
    {"Synchronet TRIBBS.SYS", "TRIBBS", "synchronet-tribbs_sys/TRIBBS.SYS", "TRIBBS.SYS", "PAT CALLER", "(30000)", 48,
     50, 1},
    // The setting takes the place of the socket handle.
    {"Synchronet DOOR32.SYS", "DOOR32", "synchronet-door32_sys/DOOR32.SYS", "DOOR32.SYS", "Pat Caller", "(38400)", 48,
     50, 1},

    // ENiGMA's fixed rates and minutes, as it writes them.
    {"ENiGMA DOOR.SYS", "GAP", "enigma-door_sys/DOOR.SYS", "DOOR.SYS", "Pat Caller", "(57600)", 256, 30, 1},
    {"ENiGMA DORINFO1.DEF", "RBBS", "enigma-dorinfo1_def/DORINFO1.DEF", "DORINFO1.DEF", "PAT PAT", "(57600)", 546, 30,
     1},
    // Comm type 2 with the handle -1: only the setting names the line.
    {"ENiGMA DOOR32.SYS", "DOOR32", "enigma-door32_sys/door32.sys", "door32.sys", "Pat Caller", "(115200)", 546, 30, 1},

    // Rate code 1 for every rate above 9600.
    {"Maximus CALLINFO.BBS", "WC", "maximus-callinfo_bbs/CALLINFO.BBS", "CALLINFO.BBS", "Pat Caller", "(300)", 48, 50,
     1},

    // A second caller, on WWIV's node 2, while the first holds node 1. DOOR.SYS
    // and DOOR32.SYS name the node; CHAIN.TXT, DORINFO1.DEF and CALLINFO.BBS
    // do not, and only the sysop's setting sends these minutes to node 2.
    {"WWIV node 2 DOOR.SYS", "GAP", "wwiv-node2/door.sys", "door.sys", "Lee Second", "(38400)", 48, 50, 2},
    {"WWIV node 2 DOOR.SYS, another setting", "GAP", "wwiv-node2/door.sys", "door.sys", "Lee Second",
     "(38400)", 48, 50, 2, 1},
    {"WWIV node 2 DOOR32.SYS", "DOOR32", "wwiv-node2/door32.sys", "door32.sys", nullptr, "(38400)", 2880, 50, 2},
    {"WWIV node 2 CHAIN.TXT", "WWIV", "wwiv-node2/chain.txt", "chain.txt", "Lee Second", "(38400)", 49, 50, 1},
    {"WWIV node 2 CHAIN.TXT, NODE=2", "WWIV", "wwiv-node2/chain.txt", "chain.txt", "Lee Second", "(38400)",
     49, 50, 2, 2},
    {"WWIV node 2 DORINFO1.DEF", "RBBS", "wwiv-node2/dorinfo1.def", "dorinfo1.def", "LEE SECOND", "(38400)", 48, 50,
     1},
    {"WWIV node 2 DORINFO1.DEF, NODE=2", "RBBS", "wwiv-node2/dorinfo1.def", "dorinfo1.def", "LEE SECOND",
     "(38400)", 48, 50, 2, 2},
    {"WWIV node 2 CALLINFO.BBS", "WC", "wwiv-node2/callinfo.bbs", "callinfo.bbs", "Lee Second", "(9600)", 48, 50, 0},
    {"WWIV node 2 CALLINFO.BBS, NODE=2", "WC", "wwiv-node2/callinfo.bbs", "callinfo.bbs", "Lee Second",
     "(9600)", 48, 50, 2, 2},

    // What Synchronet 3.21e wrote in a live run, each program on node 1 and
    // on node 2. Its telnet callers all have 38400 bps.
    {"Synchronet 3.21e DOOR32.SYS", "DOOR32", "synchronet-3.21e/node1-1-door32-socket-readme/DOOR32.SYS",
     "DOOR32.SYS", "Pat Q Caller", "(38400)", 546, 90, 1},
    {"Synchronet 3.21e DOOR.SYS of 31 lines", "GAP", "synchronet-3.21e/node1-3-doorsys31-fd/DOOR.SYS", "DOOR.SYS",
     "Pat Caller", "(38400)", 546, 90, 1},
    {"Synchronet 3.21e DOOR.SYS of 52 lines", "GAP", "synchronet-3.21e/node1-4-doorsys52-fd/DOOR.SYS", "DOOR.SYS",
     "Pat Caller", "(38400)", 546, 90, 1},
    {"Synchronet 3.21e DORINFO1.DEF", "RBBS", "synchronet-3.21e/node1-7-dorinfo1-fd/DORINFO1.DEF", "DORINFO1.DEF",
     "PAT CALLER", "(38400)", 546, 90, 1},
    {"Synchronet 3.21e CALLINFO.BBS", "WC", "synchronet-3.21e/node1-8-callinfo-fd/CALLINFO.BBS", "CALLINFO.BBS",
     "Pat Caller", "(38400)", 546, 90, 1},
    {"Synchronet 3.21e CHAIN.TXT", "WWIV", "synchronet-3.21e/node1-9-chaintxt-fd/CHAIN.TXT", "CHAIN.TXT",
     "PAT Q CALLER", "(38400)", 546, 90, 1},
    {"Synchronet 3.21e SFDOORS.DAT", "SF", "synchronet-3.21e/node1-11-sfdoors-fd/SFDOORS.DAT", "SFDOORS.DAT",
     "Pat Caller", "(38400)", 546, 90, 1},
    {"Synchronet 3.21e TRIBBS.SYS", "TRIBBS", "synchronet-3.21e/node1-12-tribbs-fd/TRIBBS.SYS", "TRIBBS.SYS",
     "Pat Caller", "(38400)", 546, 90, 1},
    {"Synchronet node 2 DOOR32.SYS", "DOOR32", "synchronet-3.21e/node2-1-door32-socket-readme/DOOR32.SYS",
     "DOOR32.SYS", "Pat Q Caller", "(38400)", 546, 90, 2},
    {"Synchronet node 2 DOOR.SYS", "GAP", "synchronet-3.21e/node2-4-doorsys52-fd/DOOR.SYS", "DOOR.SYS",
     "Pat Caller", "(38400)", 546, 90, 2},
    // DORINFO#.DEF: node 2's file is DORINFO2.DEF, which names the node.
    {"Synchronet node 2 DORINFO2.DEF", "RBBS", "synchronet-3.21e/node2-6-dorinfoN-fd/DORINFO2.DEF",
     "DORINFO2.DEF", "PAT CALLER", "(38400)", 546, 90, 2},
    {"Synchronet node 2 DORINFO1.DEF", "RBBS", "synchronet-3.21e/node2-7-dorinfo1-fd/DORINFO1.DEF",
     "DORINFO1.DEF", "PAT CALLER", "(38400)", 546, 90, 1},
    {"Synchronet node 2 DORINFO1.DEF, NODE=2", "RBBS",
     "synchronet-3.21e/node2-7-dorinfo1-fd/DORINFO1.DEF", "DORINFO1.DEF", "PAT CALLER", "(38400)", 546, 90, 2, 2},
    {"Synchronet node 2 CHAIN.TXT", "WWIV", "synchronet-3.21e/node2-9-chaintxt-fd/CHAIN.TXT", "CHAIN.TXT",
     "PAT Q CALLER", "(38400)", 546, 90, 1},
    {"Synchronet node 2 CHAIN.TXT, NODE=2", "WWIV", "synchronet-3.21e/node2-9-chaintxt-fd/CHAIN.TXT",
     "CHAIN.TXT", "PAT Q CALLER", "(38400)", 546, 90, 2, 2},
};

class RealBbsFiles : public ::testing::TestWithParam<RealBbsRun> {};

// Unlike the runs above, the caller is on a real line here, so the test checks the bytes he
// receives as well as the sysop's screen and the node files.
TEST_P(RealBbsFiles, GiveTheCallerTheTitleAndTheNodeItsTime)
{
    const RealBbsRun& c = GetParam();
    // LF line ends go into door.cfg only; the drop file keeps the bytes its fixture has.
    BbsTree tree(c.bbsType, "r:\\drop", "\n");
    const std::string file = Fixture(std::string("real-bbs/") + c.fixture);
    tree.Drop(c.dropName, file);
    // Every node of the BBS has its file; only the caller's may change.
    const std::set<int> nodes = {1, 2, c.node};
    // The set drops duplicates: a caller on node 1 or 2 gives two files, one on node 0 gives
    // three.
    for (int node : nodes)
        tree.AddNode(node);
    const std::string before = ReadFile(tree.UserInfo(c.node));
    // He waits with no answers in his script, and has to exist before the run, because the door
    // learns from his setting where to reach him.
    auto caller = ScriptedCaller::WaitingForTheDoor({});

    std::map<std::string, std::string> environment = {{"VELLAMORE_COM1", caller->Setting()}};
    // With 0 the variable is left out altogether, which is not the same as setting it to "0".
    if (c.nodeSetting != 0)
        environment["VELLAMORE_NODE"] = std::to_string(c.nodeSetting);
    const TerminalRun result = tree.RunOnTerminal(environment);
    // Comes before Received, so that his side is complete when the bytes are compared.
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(caller->Received(), AnsiCall());
    const std::string rate = " " + std::string(c.rate) + " ";
    const std::string timeLeft = "Time Left :";
    bool shown = false;
    std::string seen;
    for (const auto& [first, second] : result.statusRows) {
        // When the rows have scrolled, the row with the security level, rate and time has moved
        // from 25 up to 24 and row 25 is empty. For those callers the empty row stands in for the
        // name, and the items are looked for in the first row.
        const bool nameRowShown = c.fullName == nullptr ? second.empty() : first.rfind(" " + std::string(c.fullName) + " ", 0) == 0;
        const std::string& items = c.fullName == nullptr ? first : second;
        const std::size_t left = items.find(timeLeft);
        std::string figure = left == std::string::npos ? "" : items.substr(left + timeLeft.size());
        // Drops the padding in front of the number. If there is no figure, the string is empty and
        // matches no expected minutes.
        figure.erase(0, figure.find_first_not_of(' '));
        // All the conditions are tested on one pair of rows, so a name from one state and a time
        // from another do not add up to a match.
        shown = shown
                || (nameRowShown && items.find(" Security Level: " + std::to_string(c.securityLevel) + " ") == 0 && items.find(rate) != std::string::npos
                    && figure == std::to_string(c.minutesLeft));
        if (!first.empty() || !second.empty())
            seen += "\n|" + first + "\n|" + second;
    }
    EXPECT_TRUE(shown) << "the status line never showed the caller; rows seen:" << seen;
    const std::string after = ReadFile(tree.UserInfo(c.node));
    EXPECT_EQ(Line(after, 8), "52");
    EXPECT_EQ(WithLines(after, {{8, "20"}}), before) << "only line 8 changes";
    // The files were equal at the start, so the caller's old content also serves as the expected
    // content of the others.
    for (int node : nodes)
        if (node != c.node)
            EXPECT_EQ(ReadFile(tree.UserInfo(node)), before) << "node " << node << "'s file is not the caller's";
    EXPECT_EQ(ReadFile(tree.DropPath(c.dropName)), file) << "the drop file is not written";
}

INSTANTIATE_TEST_SUITE_P(DropFilesEndToEnd, RealBbsFiles, ::testing::ValuesIn(RealBbsRuns), NameOfCase);

// A set of drop files that stops the door, and the line it must show for it.
struct ReportRun {
    const char* name;
    const char* bbsType;
    std::vector<std::pair<std::string, std::string>> files;
    // Names from files that lose their write permission before the run.
    std::vector<std::string> readOnly;
    std::string report; // row 1 of the screen after the run
};

// For each format a missing file, and for most a file with one field spoilt, so that the report
// can be traced to that field. The PCB rows go on to read-only files, a PCBOARD.SYS one byte short
// of 128 and record numbers that USERS does not have.
std::vector<ReportRun> ReportRuns()
{
    const std::string pcboard = Fixture("pcboard_sys/PCBOARD.SYS");
    const std::string users = Fixture("pcboard_sys/USERS");
    // The small square of the DOS character set that begins each report, as the raw byte the
    // screen dump holds.
    const std::string mark = "\xFE";
    // The reports are compared to the letter, and their wording differs by format: some end in "!"
    // and some do not, and "opening file:" has two spaces behind it. The record number is two
    // bytes, the low one first, so 4 is 04 00; its string is made with an explicit length because
    // the zero byte would otherwise end it.
    return {
        {"DOOR.SYS missing", "GAP", {}, {}, mark + " ERROR: R:\\DROP\\DOOR.SYS not found!"},
        {"DORINFO1.DEF missing", "RBBS", {}, {}, mark + " ERROR: R:\\DROP\\DORINFO1.DEF not found!"},
        {"CALLINFO.BBS missing", "WC", {}, {}, mark + " ERROR: R:\\DROP\\CALLINFO.BBS not found!"},
        {"SFDOORS.DAT missing", "SF", {}, {}, mark + " ERROR: R:\\DROP\\SFDOORS.DAT not found!"},
        {"CHAIN.TXT missing", "WWIV", {}, {}, mark + " ERROR: R:\\DROP\\CHAIN.TXT not found!"},
        {"TRIBBS.SYS missing", "TRIBBS", {}, {}, mark + " ERROR: R:\\DROP\\TRIBBS.SYS not found!"},
        {"PCBOARD.SYS and USERS missing", "PCB", {}, {}, mark + " ERROR: R:\\DROP\\PCBOARD.SYS not found!"},
        {"USERS missing", "PCB", {{"PCBOARD.SYS", pcboard}}, {}, mark + " ERROR: R:\\DROP\\USERS not found!"},
        // Synchronet 3.21e writes USERS.SYS beside its PCBOARD.SYS, not USERS.
        {"Synchronet 3.21e PCBOARD.SYS with USERS.SYS", "PCB",
         {{"PCBOARD.SYS", Fixture("real-bbs/synchronet-3.21e/node1-10-pcboard-fd/PCBOARD.SYS")},
          {"USERS.SYS", Fixture("real-bbs/synchronet-3.21e/node1-10-pcboard-fd/USERS.SYS")}},
         {}, mark + " ERROR: R:\\DROP\\USERS not found!"},
        {"DOOR32.SYS missing", "DOOR32", {}, {}, mark + " ERROR: R:\\DROP\\DOOR32.SYS not found!"},

        {"DOOR.SYS with a word as node", "GAP", {{"DOOR.SYS", WithLines(Fixture("door_sys/DOOR.SYS"), {{4, "THREE"}})}},
         {}, mark + " ERROR: Could not read from file: R:\\DROP\\DOOR.SYS"},
        {"DORINFO1.DEF with a rate of commas", "RBBS",
         {{"DORINFO1.DEF", WithLines(Fixture("dorinfo1_def/DORINFO1.DEF"), {{5, "2400,N,8,1"}})}}, {},
         mark + " ERROR reading from file: R:\\DROP\\DORINFO1.DEF"},
        {"CALLINFO.BBS with a word as time left", "WC",
         {{"CALLINFO.BBS", WithLines(Fixture("callinfo_bbs/CALLINFO.BBS"), {{5, "LOTS"}})}}, {},
         mark + " ERROR reading from file: R:\\DROP\\CALLINFO.BBS!"},
        {"SFDOORS.DAT with a word as rate", "SF",
         {{"SFDOORS.DAT", WithLines(Fixture("sfdoors_dat/SFDOORS.DAT"), {{5, "FAST"}})}}, {},
         mark + " ERROR reading from file: R:\\DROP\\SFDOORS.DAT!"},
        {"CHAIN.TXT with a word behind the seconds' decimals", "WWIV",
         {{"CHAIN.TXT", WithLines(Fixture("chain_txt/CHAIN.TXT"), {{16, "3540.00s"}})}}, {},
         mark + " ERROR reading from file: R:\\DROP\\CHAIN.TXT!"},
        {"TRIBBS.SYS with a word as node", "TRIBBS",
         {{"TRIBBS.SYS", WithLines(Fixture("tribbs_sys/TRIBBS.SYS"), {{11, "TWO"}})}}, {},
         mark + " ERROR reading from file: R:\\DROP\\TRIBBS.SYS!"},
        {"DOOR32.SYS with comm type 3", "DOOR32",
         {{"door32.sys", WithLines(Fixture("door32_sys/serial/DOOR32.SYS"), {{1, "3"}})}}, {},
         mark + " ERROR reading from file: R:\\DROP\\DOOR32.SYS!"},
        {"DOOR32.SYS with a word as minutes left", "DOOR32",
         {{"door32.sys", WithLines(Fixture("door32_sys/serial/DOOR32.SYS"), {{9, "LOTS"}})}}, {},
         mark + " ERROR reading from file: R:\\DROP\\DOOR32.SYS!"},

        {"read-only PCBOARD.SYS", "PCB", {{"PCBOARD.SYS", pcboard}, {"USERS", users}}, {"PCBOARD.SYS"},
         mark + " ERROR opening file:  R:\\DROP\\PCBOARD.SYS!"},
        {"read-only USERS", "PCB", {{"PCBOARD.SYS", pcboard}, {"USERS", users}}, {"USERS"},
         mark + " ERROR opening file:  R:\\DROP\\USERS!"},
        {"PCBOARD.SYS of 127 bytes", "PCB", {{"PCBOARD.SYS", pcboard.substr(0, 127)}, {"USERS", users}}, {},
         mark + " ERROR reading from file: R:\\DROP\\PCBOARD.SYS!"},
        {"record number 0", "PCB", {{"PCBOARD.SYS", WithBytes(pcboard, 23, std::string(2, '\0'))}, {"USERS", users}},
         {}, mark + " ERROR reading from file: R:\\DROP\\USERS!"},
        {"record number behind the last record of USERS", "PCB",
         {{"PCBOARD.SYS", WithBytes(pcboard, 23, std::string("\x04\x00", 2))}, {"USERS", users}}, {},
         mark + " ERROR reading from file: R:\\DROP\\USERS!"},
    };
}

// Runs the table in a single test, with the row's name in the messages to tell the cases apart. A
// drop file that cannot be used is an orderly end for the door: exit code 0, one line on the
// screen and no time given back.
TEST(DropFilesEndToEnd, EveryStageReportShowsItsLineAndEndsInOrder)
{
    for (const ReportRun& report : ReportRuns()) {
        // Made anew for each row, so that no file or mode from the row before can reach the next
        // one.
        BbsTree tree(report.bbsType);
        for (const auto& [name, content] : report.files)
            tree.Drop(name, content);
        // Only after the files are written: mode 0444 takes the write permission from everybody,
        // the owner included.
        for (const std::string& name : report.readOnly)
            chmod(tree.DropPath(name).c_str(), 0444);
        // Node 3 is the one the sample files for GAP and PCB name, and node 1 the one used for
        // formats without a node. The two files are copies of each other, so one saved content
        // serves for both checks below.
        tree.AddNode(1);
        tree.AddNode(3);
        const std::string userInfo = ReadFile(tree.UserInfo(1));

        const ProgramResult result = tree.Run();

        EXPECT_EQ(result.exitCode, 0) << report.name << ": " << result.standardError;
        EXPECT_EQ(result.standardOutput, "") << report.name << ": the report goes to the console only";
        const ScreenImage screen = tree.Screen();
        // Stops the test here, since the row checks below mean nothing without a dump to read.
        ASSERT_TRUE(screen.valid()) << report.name;
        EXPECT_EQ(screen.Row(1), report.report) << report.name;
        // The report must be the only text: neither the title nor a status line may have been left
        // behind.
        for (int row = 2; row <= 25; ++row)
            EXPECT_EQ(screen.Row(row), "") << report.name << ", row " << row;
        EXPECT_TRUE(screen.RowBlank(24, 7)) << report.name;
        EXPECT_TRUE(screen.RowBlank(25, 7)) << report.name;
        EXPECT_EQ(ReadFile(tree.UserInfo(1)), userInfo) << report.name << ": no time is given back";
        EXPECT_EQ(ReadFile(tree.UserInfo(3)), userInfo) << report.name << ": no time is given back";
    }
}

// The type is given in small letters and the path as r:\bbs\Drop with no backslash at its end. The
// report must show R:\BBS\DROP\TRIBBS.SYS, so the path is put in capitals and closed with a
// backslash before the file name is added. The directory does not exist in the tree, which makes
// the file missing.
TEST(DropFilesEndToEnd, ADropPathWithoutBackslashIsReportedUpperCasedWithOne)
{
    BbsTree tree("tribbs", "r:\\bbs\\Drop");
    const ProgramResult result = tree.Run();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(tree.Screen().Row(1), "\xFE ERROR: R:\\BBS\\DROP\\TRIBBS.SYS not found!");
}

} // namespace
