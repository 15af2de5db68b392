// A local logon on a real terminal: the door runs inside tmux with its
// screen drawn on the terminal, and the pane is read back while the title
// shows.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <future>
#include <map>
#include <string>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/virtual_pc/sysop/cp437.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/door_call.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_caller.h"
#include "tests/support/tmux_pane.h"

namespace {

struct Rgb {
    int red = -1, green = -1, blue = -1;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb Black{0, 0, 0};
constexpr Rgb LightGrey{170, 170, 170};
constexpr Rgb LightGreen{85, 255, 85};

struct PaneCell {
    char32_t glyph = U' ';
    Rgb foreground;
    Rgb background;
};

using PaneRow = std::vector<PaneCell>;

// The pane as `capture-pane -p -e` gives it: lines of UTF-8 text with the
// SGR changes between them (24-bit colours as 38;2 / 48;2, resets as 0, 39
// and 49); a colour holds on into the next line until changed.
std::vector<PaneRow> ParsePane(const std::string& capture)
{
    std::vector<PaneRow> rows(1);
    Rgb foreground, background;
    size_t i = 0;
    while (i < capture.size()) {
        const uint8_t byte = static_cast<uint8_t>(capture[i]);
        if (byte == '\n') {
            rows.emplace_back();
            ++i;
            continue;
        }
        if (byte == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
            const size_t end = capture.find('m', i);
            std::vector<int> codes;
            std::string field;
            for (char ch : capture.substr(i + 2, end - i - 2) + ";") {
                if (ch == ';') {
                    codes.push_back(field.empty() ? 0 : std::stoi(field));
                    field.clear();
                } else {
                    field.push_back(ch);
                }
            }
            for (size_t k = 0; k < codes.size(); ++k) {
                if (codes[k] == 0) {
                    foreground = background = Rgb{};
                } else if (codes[k] == 39) {
                    foreground = Rgb{};
                } else if (codes[k] == 49) {
                    background = Rgb{};
                } else if ((codes[k] == 38 || codes[k] == 48) && k + 4 < codes.size() && codes[k + 1] == 2) {
                    (codes[k] == 38 ? foreground : background) = Rgb{codes[k + 2], codes[k + 3], codes[k + 4]};
                    k += 4;
                }
            }
            i = end + 1;
            continue;
        }
        const int length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        char32_t point = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length && i + k < capture.size(); ++k)
            point = (point << 6) | (static_cast<uint8_t>(capture[i + k]) & 0x3F);
        rows.back().push_back(PaneCell{point, foreground, background});
        i += static_cast<size_t>(length);
    }
    return rows;
}

std::string RowText(const PaneRow& row)
{
    std::string text;
    for (const PaneCell& cell : row)
        text.push_back(cell.glyph < 0x80 ? static_cast<char>(cell.glyph) : '?');
    return text;
}

void ExpectText(const PaneRow& row, int column, const std::string& text, Rgb foreground, Rgb background)
{
    ASSERT_GE(row.size(), static_cast<size_t>(column - 1 + text.size())) << RowText(row);
    EXPECT_EQ(RowText(row).substr(static_cast<size_t>(column - 1), text.size()), text) << RowText(row);
    for (size_t k = 0; k < text.size(); ++k) {
        const PaneCell& cell = row[static_cast<size_t>(column - 1) + k];
        EXPECT_EQ(cell.foreground, foreground) << "column " << column + static_cast<int>(k);
        EXPECT_EQ(cell.background, background) << "column " << column + static_cast<int>(k);
    }
}

TEST(LocalScreen, ShowsTheTitleAndTheCallerPageOnTheSysopsTerminal)
{
    ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "0"});
    tree.WriteUserInfo(1, {"JOHN SMITH", "SPRINGFIELD", "555-0142", "", "", "", "10:15", "20"});
    const std::string exitFile = tree.HostPath("exit-code");
    TmuxPane pane;
    pane.StartDoor({.environment = {{"VELLAMORE_DRIVE_R", tree.root()}, {"VELLAMORE_SCREEN", "tty"},
                                    {"VELLAMORE_SCREEN_DUMP", tree.ScreenDumpPath()}},
                    .arguments = {tree.ConfigPath(), "/L"},
                    .afterwards = SaveExitCode(exitFile)},
                   tree.HostPath("run.sh"));
    ASSERT_TRUE(pane.WaitFor("Please enter your name:")) << pane.Plain();
    pane.Type("JOHN SMITH");
    ASSERT_TRUE(pane.WaitFor("Vellamore 1.00")) << pane.Plain();

    const std::string capture = pane.Capture();
    const std::string cursor = pane.Format("#{alternate_on} #{cursor_flag} #{cursor_x},#{cursor_y}");
    const std::vector<PaneRow> rows = ParsePane(capture);
    ASSERT_GE(rows.size(), 25u) << capture;

    const std::string title = RowText(rows[0]);
    ASSERT_EQ(title.rfind("      Vellamore 1.00", 0), 0u) << title;
    const size_t titleEnd = title.find_last_not_of(' ') + 1;
    EXPECT_GT(titleEnd, 20u) << "a notice follows the version";
    ExpectText(rows[0], 1, title.substr(0, titleEnd), LightGreen, Black);

    ExpectText(rows[23], 1, " JOHN SMITH ", Black, LightGrey);
    ExpectText(rows[23], 66, "Time On  :   0", Black, LightGrey);
    ExpectText(rows[24], 1, " Security Level: 0 ", Black, LightGrey);
    ExpectText(rows[24], 33, "[HOME] For Help", Black, LightGrey);
    ExpectText(rows[24], 52, "(LOCAL)", Black, LightGrey);
    ExpectText(rows[24], 66, "Time Left : 60", Black, LightGrey);
    for (int row = 2; row <= 23; ++row)
        EXPECT_EQ(RowText(rows[static_cast<size_t>(row - 1)]).find_first_not_of(' '), std::string::npos) << "row " << row;
    EXPECT_EQ(cursor, "0 1 0,1\n") << "the normal screen, cursor shown below the title";

    ASSERT_TRUE(WaitForFile(exitFile));
    EXPECT_EQ(ReadFile(exitFile), "0\n");
    EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1\n");

    const ScreenImage screen = tree.Screen();
    ASSERT_TRUE(screen.valid());
    for (int row = 1; row <= 23; ++row)
        EXPECT_TRUE(screen.RowBlank(row, 0)) << "row " << row;
    EXPECT_TRUE(screen.RowBlank(24, 7));
    EXPECT_TRUE(screen.RowBlank(25, 7));
}

TEST(LocalScreen, TheLocalLogonTakesKeysAsThePcKeyboardGivesThem)
{
    // Cursor and function keys reach the line input as extended keys, which
    // leave the line as it is; UTF-8 text becomes code page 437.
    ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "0"});
    tree.WriteUserInfo(1, {"JOSE", "SPRINGFIELD", "555-0142", "", "", "", "10:15", "20"});
    TmuxPane pane;
    pane.StartDoor({.environment = {{"VELLAMORE_DRIVE_R", tree.root()}, {"VELLAMORE_SCREEN", "tty"}},
                    .arguments = {tree.ConfigPath(), "/L"},
                    .before = "",
                    .afterwards = "",
                    .rows = 25},
                   tree.HostPath("run.sh"));
    ASSERT_TRUE(pane.WaitFor("Please enter your name:")) << pane.Plain();
    pane.Press("-l JOS");
    pane.Press("Left Home F1 Up End Delete C-Left F12");
    pane.Press("-H c3 89"); // E acute in UTF-8
    pane.Press("Enter");
    ASSERT_TRUE(pane.WaitFor("Vellamore 1.00")) << pane.Plain();

    const std::vector<PaneRow> rows = ParsePane(pane.Capture());
    ASSERT_GE(rows.size(), 24u);
    const PaneRow& status = rows[23];
    ASSERT_GE(status.size(), 7u);
    const std::u32string name = {status[1].glyph, status[2].glyph, status[3].glyph, status[4].glyph, status[5].glyph};
    EXPECT_EQ(name, U"JOS\u00C9 ") << RowText(status);
    // The cell the sysop sees holds code page 437's 144.
    EXPECT_EQ(Cp437FromUnicode(status[4].glyph), 144);
}

// The terminal row that shows PC row 24: the same row on a terminal of 25
// rows or more, else the second row from the bottom.
int TerminalRowOfPcRow24(int terminalRows) { return terminalRows >= 25 ? 24 : terminalRows - 1; }

struct PaneSize {
    int columns, rows;
};

const std::vector<PaneSize> PaneSizes = {{80, 24}, {80, 25}, {80, 30}, {132, 45}, {60, 20}};

std::string SizeName(const PaneSize& size) { return std::to_string(size.columns) + "x" + std::to_string(size.rows); }

enum class EndKind { SetUpError, BadIrq, CtrlBreak, LostCarrier, Normal, RunTimeError, Crash };

// The door: the one child of the pane's shell.
pid_t DoorInPane(TmuxPane& pane)
{
    const std::string shell = pane.Format("#{pane_pid}");
    const std::string children = ReadFile("/proc/" + std::to_string(std::stoi(shell)) + "/task/" +
                                          std::to_string(std::stoi(shell)) + "/children");
    return children.empty() ? -1 : static_cast<pid_t>(std::stoi(children));
}

// Every end leaves what the door showed on rows 1 to 23, clears the status
// rows and puts the cursor on the row of PC row 24, column 1, where the
// shell's next line (after a run-time error report) comes; nothing scrolls.
struct EndCase {
    const char* name;
    EndKind kind;
    std::string shown; // on terminal row `shownRow` after the end; empty: the door cleared row 1
    int shownRow;
    int exitCode;
    std::string report = {}; // written from PC row 24 before the shell's line
};

void RunEndCase(const EndCase& c, const PaneSize& size)
{
    SCOPED_TRACE(std::string(c.name) + " on " + SizeName(size));
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    std::vector<std::string> arguments = {tree.ConfigPath()};
    std::map<std::string, std::string> environment = {{"VELLAMORE_DRIVE_R", tree.root()}, {"VELLAMORE_SCREEN", "tty"}};
    int listener = -1;
    std::thread caller;
    switch (c.kind) {
    case EndKind::SetUpError:
        break;
    case EndKind::BadIrq:
        tree.WriteDropFile("DOOR.SYS", DoorSys(DoorSysCall{}));
        arguments.push_back("16");
        break;
    case EndKind::CtrlBreak:
    case EndKind::Crash:
        arguments.push_back("/L");
        break;
    case EndKind::RunTimeError:
        // The node's directory without its file: file not found.
        arguments.push_back("/L");
        MakeDirectories(tree.NodeDirectory(1));
        break;
    case EndKind::Normal:
        arguments.push_back("/L");
        tree.WriteUserInfo(1, {"JOHN SMITH", "SPRINGFIELD", "555-0142", "", "", "", "10:15", "20"});
        break;
    case EndKind::LostCarrier: {
        // The caller answers the dial and hangs up during the RIP probe.
        tree.WriteDropFile("DOOR.SYS", DoorSys(DoorSysCall{}));
        uint16_t port = 0;
        listener = ListenOnLoopback(port);
        environment["VELLAMORE_COM1"] = "tcp:127.0.0.1:" + std::to_string(port);
        caller = std::thread([listener] {
            const int line = accept(listener, nullptr, nullptr);
            if (line < 0)
                return;
            std::string received;
            char buffer[512];
            ssize_t got = 0;
            while (received.find(RipQuery) == std::string::npos && (got = read(line, buffer, sizeof buffer)) > 0)
                received.append(buffer, static_cast<size_t>(got));
            close(line);
        });
        break;
    }
    }
    TmuxPane pane;
    // The shell outlives a Ctrl-C meant for the door.
    pane.StartDoor({.environment = environment,
                    .arguments = arguments,
                    .before = "trap : INT",
                    // As a prompt: no line end, which on the last row would scroll.
                    .afterwards = "printf \"door ended with $?\"",
                    .rows = size.rows,
                    .columns = size.columns},
                   tree.HostPath("run.sh"));
    if (c.kind == EndKind::CtrlBreak || c.kind == EndKind::Normal || c.kind == EndKind::RunTimeError ||
        c.kind == EndKind::Crash) {
        EXPECT_TRUE(pane.WaitFor("Please enter your name:")) << pane.Plain();
        if (c.kind == EndKind::CtrlBreak) {
            pane.Press("C-c");
        } else if (c.kind == EndKind::Crash) {
            const pid_t door = DoorInPane(pane);
            EXPECT_GT(door, 0);
            if (door > 0)
                kill(door, SIGSEGV);
        } else {
            pane.Type("JOHN SMITH");
        }
    }
    const std::string ended = "door ended with " + std::to_string(c.exitCode);
    const bool sawEnd = pane.WaitFor(ended);
    if (caller.joinable())
        caller.join();
    if (listener >= 0)
        close(listener);
    ASSERT_TRUE(sawEnd) << pane.Plain();

    const std::vector<PaneRow> rows = ParsePane(pane.Capture());
    ASSERT_GE(rows.size(), static_cast<size_t>(size.rows)) << pane.Plain();
    if (c.shown.empty()) {
        EXPECT_EQ(RowText(rows[0]).find_first_not_of(' '), std::string::npos) << pane.Plain();
    } else {
        EXPECT_NE(RowText(rows[static_cast<size_t>(c.shownRow - 1)]).find(c.shown), std::string::npos)
            << "the message scrolled away:\n" << pane.Plain();
    }
    const int row24 = TerminalRowOfPcRow24(size.rows);
    int shellRow = row24;
    if (!c.report.empty()) {
        EXPECT_EQ(RowText(rows[static_cast<size_t>(row24 - 1)]).rfind(c.report, 0), 0u) << pane.Plain();
        ++shellRow;
    }
    EXPECT_EQ(RowText(rows[static_cast<size_t>(shellRow - 1)]).rfind(ended, 0), 0u) << pane.Plain();
    // Below the shell's line, the status row the shut-down cleared is blank.
    if (shellRow == row24) {
        EXPECT_EQ(RowText(rows[static_cast<size_t>(row24)]).find_first_not_of(' '), std::string::npos) << pane.Plain();
    }
    EXPECT_EQ(pane.Cursor(), std::to_string(ended.size() + 1) + "," + std::to_string(shellRow)) << pane.Plain();
    EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1\n");
}

TEST(LocalScreen, EveryEndLeavesTheCursorOnPcRow24AndTheScreenInPlaceOnEveryTerminalSize)
{
    ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
    const std::vector<EndCase> cases = {
        {"set-up error", EndKind::SetUpError, "ERROR: R:\\DROP\\DOOR.SYS not found!", 1, 0},
        {"refused IRQ argument", EndKind::BadIrq, "ERROR: Invalid Nonstandard IRQ!", 1, 0},
        {"Ctrl-Break at the local logon", EndKind::CtrlBreak, "Please enter your name: ^C", 2, 255},
        {"lost carrier", EndKind::LostCarrier, "", 1, 0},
        {"normal end", EndKind::Normal, "", 1, 0},
        {"run-time error", EndKind::RunTimeError, "", 1, 2, "Runtime error 002 at 0001:0003."},
        // No shut-down: the terminal's restore text alone puts the cursor
        // there, where the shell reports the crash.
        {"crash", EndKind::Crash, "Please enter your name:", 2, 128 + SIGSEGV, "Segmentation fault"},
    };
    // The sizes side by side, the ends of each one after the other.
    std::vector<std::future<void>> runs;
    for (const PaneSize& size : PaneSizes)
        runs.push_back(std::async(std::launch::async, [&cases, size] {
            for (const EndCase& c : cases)
                RunEndCase(c, size);
        }));
    for (auto& run : runs)
        run.get();
}

// While the title shows: on a terminal smaller than the PC's the status rows
// stand at its bottom, the work window's first rows above them, cut at the
// right edge, and nothing has scrolled.
TEST(LocalScreen, ASmallTerminalShowsTheStatusRowsAtItsBottomAndTheTitleAboveThem)
{
    ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
    for (const PaneSize& size : {PaneSize{80, 24}, PaneSize{60, 20}}) {
        SCOPED_TRACE(SizeName(size));
        BbsTree tree;
        tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "0"});
        tree.WriteUserInfo(1, {"JOHN SMITH", "SPRINGFIELD", "555-0142", "", "", "", "10:15", "20"});
        TmuxPane pane;
        pane.StartDoor({.environment = {{"VELLAMORE_DRIVE_R", tree.root()}, {"VELLAMORE_SCREEN", "tty"}},
                        .arguments = {tree.ConfigPath(), "/L"},
                        .rows = size.rows,
                        .columns = size.columns},
                       tree.HostPath("run.sh"));
        ASSERT_TRUE(pane.WaitFor("Please enter your name:")) << pane.Plain();
        EXPECT_EQ(RowText(ParsePane(pane.Capture())[0]).rfind("? Local Logon", 0), 0u) << pane.Plain();
        pane.Type("JOHN SMITH");
        ASSERT_TRUE(pane.WaitFor("Vellamore 1.00")) << pane.Plain();
        const std::vector<PaneRow> rows = ParsePane(pane.Capture());
        ASSERT_GE(rows.size(), static_cast<size_t>(size.rows));
        EXPECT_EQ(RowText(rows[0]).rfind("      Vellamore 1.00", 0), 0u) << pane.Plain();
        const PaneRow& first = rows[static_cast<size_t>(size.rows - 2)];
        const PaneRow& second = rows[static_cast<size_t>(size.rows - 1)];
        // (tmux leaves out a row's trailing blanks)
        ExpectText(first, 1, " JOHN SMITH", Black, LightGrey);
        ExpectText(second, 1, " Security Level: 0 ", Black, LightGrey);
        ExpectText(second, 33, "[HOME] For Help", Black, LightGrey);
        ExpectText(second, 52, "(LOCAL)", Black, LightGrey);
        if (size.columns >= 80)
            ExpectText(first, 66, "Time On  :   0", Black, LightGrey);
        // Nothing past the terminal's edge wrapped onto the next row.
        EXPECT_LE(first.size(), static_cast<size_t>(size.columns));
        EXPECT_LE(second.size(), static_cast<size_t>(size.columns));
        for (int row = 2; row <= size.rows - 2; ++row)
            EXPECT_EQ(RowText(rows[static_cast<size_t>(row - 1)]).find_first_not_of(' '), std::string::npos)
                << "row " << row;
    }
}

// A tree for the local logon of JOHN SMITH on node 1, 20 minutes on line 8.
void WriteLocalCall(const BbsTree& tree)
{
    tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "0"});
    tree.WriteUserInfo(1, {"JOHN SMITH", "SPRINGFIELD", "555-0142", "", "", "", "10:15", "20"});
}

// Below 80 columns the status rows keep the figures a sysop watches: the
// caller's name, Time On and Time Left come first, at the right edge, and
// the other items as they fit. Down to 60 columns both figures stand on the
// first row and the second keeps the PC's own columns; below, each figure
// ends its own row.
TEST(LocalScreen, ANarrowTerminalShowsTheNameTimeOnAndTimeLeftFirst)
{
    ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
    struct Case {
        PaneSize size;
        int timeOnRow, timeOnColumn, timeLeftRow, timeLeftColumn; // status rows 1 and 2
        bool wholeSecondRow; // Security Level, [HOME] and the rate at the PC's columns
    };
    const std::vector<Case> cases = {
        {{80, 25}, 1, 66, 2, 66, true},  {{79, 25}, 1, 50, 1, 65, true}, {{60, 20}, 1, 31, 1, 46, true},
        {{59, 20}, 1, 45, 2, 45, false}, {{40, 12}, 1, 26, 2, 26, false}, {{30, 10}, 1, 16, 2, 16, false},
    };
    std::vector<std::future<void>> runs;
    for (const Case& c : cases)
        runs.push_back(std::async(std::launch::async, [c] {
            SCOPED_TRACE(SizeName(c.size));
            BbsTree tree;
            WriteLocalCall(tree);
            TmuxPane pane;
            pane.StartDoor({.environment = {{"VELLAMORE_DRIVE_R", tree.root()}, {"VELLAMORE_SCREEN", "tty"}},
                            .arguments = {tree.ConfigPath(), "/L"},
                            .rows = c.size.rows,
                            .columns = c.size.columns},
                           tree.HostPath("run.sh"));
            ASSERT_TRUE(pane.WaitFor("Please enter your name:")) << pane.Plain();
            pane.Type("JOHN SMITH");
            ASSERT_TRUE(pane.WaitFor("Time Left")) << pane.Plain();
            const std::vector<PaneRow> rows = ParsePane(pane.Capture());
            ASSERT_GE(rows.size(), static_cast<size_t>(c.size.rows));
            const int first = TerminalRowOfPcRow24(c.size.rows) - 1;
            const PaneRow& name = rows[static_cast<size_t>(first)];
            const PaneRow& second = rows[static_cast<size_t>(first + 1)];
            ExpectText(name, 1, " JOHN SMITH", Black, LightGrey);
            ExpectText(rows[static_cast<size_t>(first + c.timeOnRow - 1)], c.timeOnColumn, "Time On  :   0", Black,
                       LightGrey);
            ExpectText(rows[static_cast<size_t>(first + c.timeLeftRow - 1)], c.timeLeftColumn, "Time Left : 60",
                       Black, LightGrey);
            ExpectText(second, 1, c.size.columns >= 40 ? " Security Level: 0 " : " Security Level", Black, LightGrey);
            if (c.wholeSecondRow) {
                ExpectText(second, 33, "[HOME] For Help", Black, LightGrey);
                ExpectText(second, 52, "(LOCAL)", Black, LightGrey);
            }
            EXPECT_LE(name.size(), static_cast<size_t>(c.size.columns));
            EXPECT_LE(second.size(), static_cast<size_t>(c.size.columns));
            // Each figure once.
            const std::string plain = pane.Plain();
            EXPECT_EQ(plain.find("Time On"), plain.rfind("Time On")) << plain;
            EXPECT_EQ(plain.find("Time Left"), plain.rfind("Time Left")) << plain;
        }));
    for (auto& run : runs)
        run.get();
}

// A terminal made smaller while the title shows is drawn again at once in
// its new size: the status rows move to its bottom.
TEST(LocalScreen, AResizeRedrawsTheScreenAtTheNewSize)
{
    ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "0"});
    tree.WriteUserInfo(1, {"JOHN SMITH", "SPRINGFIELD", "555-0142", "", "", "", "10:15", "20"});
    TmuxPane pane;
    pane.StartDoor({.environment = {{"VELLAMORE_DRIVE_R", tree.root()}, {"VELLAMORE_SCREEN", "tty"}},
                    .arguments = {tree.ConfigPath(), "/L"},
                    .rows = 30},
                   tree.HostPath("run.sh"));
    ASSERT_TRUE(pane.WaitFor("Please enter your name:")) << pane.Plain();
    pane.Type("JOHN SMITH");
    ASSERT_TRUE(pane.WaitFor("Vellamore 1.00")) << pane.Plain();
    pane.Resize(70, 20);
    std::vector<PaneRow> rows;
    pane.WaitUntil([&] {
        rows = ParsePane(pane.Capture());
        return rows.size() >= 20 && RowText(rows[18]).rfind(" JOHN SMITH ", 0) == 0;
    });
    ASSERT_GE(rows.size(), 20u);
    EXPECT_EQ(RowText(rows[0]).rfind("      Vellamore 1.00", 0), 0u) << pane.Plain();
    ExpectText(rows[18], 1, " JOHN SMITH ", Black, LightGrey);
    ExpectText(rows[19], 52, "(LOCAL)", Black, LightGrey);
    EXPECT_LE(rows[19].size(), 70u);
}

// What the pane must show once the title is drawn at `size`: the title on
// row 1, the status rows at the bottom (rows 24 and 25 on a terminal of 25
// rows or more), nothing else; no row wider than the pane.
bool ShowsTheTitleImageAt(TmuxPane& pane, const PaneSize& size)
{
    if (pane.Format("#{pane_width}x#{pane_height}") != SizeName(size) + "\n")
        return false;
    const std::vector<PaneRow> rows = ParsePane(pane.Capture());
    if (rows.size() < static_cast<size_t>(size.rows))
        return false;
    const int status = TerminalRowOfPcRow24(size.rows) - 1;
    for (int row = 0; row < size.rows; ++row) {
        const std::string text = RowText(rows[static_cast<size_t>(row)]);
        if (text.size() > static_cast<size_t>(size.columns))
            return false;
        const bool right = row == 0        ? text.rfind("      Vellamore 1.00", 0) == 0
                           : row == status ? text.rfind(" JOHN SMITH", 0) == 0
                           : row == status + 1 ? text.rfind(" Security Level: 0", 0) == 0
                                               : text.find_first_not_of(' ') == std::string::npos;
        if (!right)
            return false;
    }
    return true;
}

// Resizes that come close together, three in a few milliseconds, end in the
// image of the last size, however each run of them ends. The door's clock
// runs at a twentieth of its speed (faketime), so that the title's wait
// outlasts every run; each run is checked once the pane has settled.
TEST(LocalScreen, QuickResizesEndInTheImageOfTheLastSize)
{
    ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
    BbsTree tree;
    WriteLocalCall(tree);
    TmuxPane pane;
    pane.StartDoor({.environment = {{"VELLAMORE_DRIVE_R", tree.root()},
                                    {"VELLAMORE_SCREEN", "tty"},
                                    {"LD_PRELOAD", "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"},
                                    {"FAKETIME", "+0 x0.05"}},
                    .arguments = {tree.ConfigPath(), "/L"}},
                   tree.HostPath("run.sh"));
    ASSERT_TRUE(pane.WaitFor("Please enter your name:")) << pane.Plain();
    pane.Type("JOHN SMITH");
    ASSERT_TRUE(pane.WaitFor("Vellamore 1.00")) << pane.Plain();
    const std::vector<std::vector<PaneSize>> runs = {
        {{40, 12}, {80, 25}, {40, 12}},
        {{80, 25}, {40, 12}, {80, 25}},
        {{132, 45}, {60, 20}, {70, 30}},
        {{50, 16}, {100, 40}, {80, 24}},
    };
    for (const std::vector<PaneSize>& run : runs) {
        const PaneSize& last = run.back();
        SCOPED_TRACE("last size " + SizeName(last));
        for (const PaneSize& size : run)
            pane.Resize(size.columns, size.rows);
        EXPECT_TRUE(pane.WaitUntil([&] { return ShowsTheTitleImageAt(pane, last); })) << pane.Plain();
    }
}

// In a Latin-1 locale every byte the door writes is the set's own: the
// square as its plain stand-in, a typed E acute (byte C9) taken as code
// page 437's 144 and shown as byte C9 again; no UTF-8 reaches the terminal.
TEST(LocalScreen, ALatin1TerminalGetsLatin1AndItsKeysReachTheDoorAsCodePage437)
{
    ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
    const std::string latin1 = "en_US.ISO-8859-1";
    ASSERT_TRUE(LocaleInstalled(latin1)) << "tools/install-deps.sh makes the locale " << latin1;
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "0"});
    tree.WriteUserInfo(1, {"JOSE", "SPRINGFIELD", "555-0142", "", "", "", "10:15", "20"});
    const std::string raw = tree.HostPath("terminal-bytes");
    TmuxPane pane;
    pane.StartDoor({.environment = {{"VELLAMORE_DRIVE_R", tree.root()}, {"VELLAMORE_SCREEN", "tty"},
                                    {"VELLAMORE_SCREEN_DUMP", tree.ScreenDumpPath()}},
                    .arguments = {tree.ConfigPath(), "/L"},
                    .locale = latin1,
                    .rawOutput = raw},
                   tree.HostPath("run.sh"));
    ASSERT_TRUE(pane.WaitFor("Please enter your name:")) << pane.Plain();
    pane.Press("-l JOS");
    pane.Press("-H c9");
    pane.Press("Enter");
    ASSERT_TRUE(pane.WaitFor("Vellamore 1.00")) << pane.Plain();
    ASSERT_TRUE(WaitForFile(tree.ScreenDumpPath()));
    // Code page 437's 144 on the status row; its own C9 would be a box corner (+).
    const std::string bytes = ReadFile(raw);
    EXPECT_NE(bytes.find("* Local Logon"), std::string::npos);
    EXPECT_NE(bytes.find("* Please enter your name: "), std::string::npos);
    EXPECT_NE(bytes.find("JOS\xC9 "), std::string::npos) << "the name on the status row";
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t byte = static_cast<uint8_t>(bytes[i]);
        EXPECT_TRUE(byte < 0x80 || byte == 0xC9) << "byte " << std::hex << int(byte) << " at " << std::dec << i;
    }
}

} // namespace
