// A local logon on a real terminal: the door runs inside tmux with its
// screen drawn on the terminal, and the pane is read back while the title
// shows.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/host/terminal/cp437.h"
#include "tests/support/bbs_tree.h"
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

// The door's last screen stays on the terminal when it ends, and what the
// shell writes next comes below its 25 rows.
struct EndCase {
    const char* name;
    std::vector<std::string> configuration;
    std::string argument;
    std::string keys; // pressed once the prompt shows, when there is one
    std::string shown;
    int exitCode;
};

TEST(LocalScreen, WhatTheDoorShowedStaysAfterEveryEnd)
{
    ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
    const std::vector<EndCase> cases = {
        {"set-up error", {"GAP", "R:\\DROP", "SYSOP", "", "0"}, "", "", "DOOR.SYS not found!", 0},
        {"bad configuration", {"GAP", "R:\\DROP", "SYSOP", "", "many"}, "", "", "Error in configuration file", 0},
        {"Ctrl-Break at the local logon", {"GAP", "R:\\DROP", "SYSOP", "", "0"}, "/L", "C-c",
         "Please enter your name: ^C", 255},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        BbsTree tree;
        tree.WriteConfig(c.configuration);
        std::vector<std::string> arguments = {tree.ConfigPath()};
        if (!c.argument.empty())
            arguments.push_back(c.argument);
        TmuxPane pane;
        // The shell outlives a Ctrl-C meant for the door.
        pane.StartDoor({.environment = {{"VELLAMORE_DRIVE_R", tree.root()}, {"VELLAMORE_SCREEN", "tty"}},
                        .arguments = arguments,
                        .before = "trap : INT",
                        .afterwards = "echo \"door ended with $?\"",
                        .rows = 30},
                       tree.HostPath("run.sh"));
        if (!c.keys.empty()) {
            ASSERT_TRUE(pane.WaitFor("Please enter your name:")) << pane.Plain();
            pane.Press(c.keys);
        }
        const std::string ended = "door ended with " + std::to_string(c.exitCode);
        ASSERT_TRUE(pane.WaitFor(ended)) << pane.Plain();
        const std::string plain = pane.Plain();
        const std::size_t message = plain.find(c.shown);
        EXPECT_NE(message, std::string::npos) << plain;
        EXPECT_LT(message, plain.find(ended)) << plain;
        // The shell's line comes below the door's 25 rows.
        const std::vector<PaneRow> rows = ParsePane(pane.Capture());
        ASSERT_GE(rows.size(), 26u);
        EXPECT_EQ(RowText(rows[25]).rfind(ended, 0), 0u) << plain;
        EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1\n");
    }
}

TEST(LocalScreen, TheRunTimeErrorReportStaysOnTheSysopsTerminal)
{
    ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "0"});
    const std::string exitFile = tree.HostPath("exit-code");
    TmuxPane pane;
    pane.StartDoor({.environment = {{"VELLAMORE_DRIVE_R", tree.root()}, {"VELLAMORE_SCREEN", "tty"}},
                    .arguments = {tree.ConfigPath(), "/L"},
                    .afterwards = SaveExitCode(exitFile),
                    .rows = 30},
                   tree.HostPath("run.sh"));
    ASSERT_TRUE(pane.WaitFor("Please enter your name:")) << pane.Plain();
    pane.Type("JOHN SMITH");
    ASSERT_TRUE(WaitForFile(exitFile));
    EXPECT_EQ(ReadFile(exitFile), "3\n");
    EXPECT_EQ(pane.Format("#{alternate_on}"), "0\n");
    const std::string plain = pane.Plain();
    EXPECT_NE(plain.find("Runtime error 003 at 0001:0003."), std::string::npos)
        << "the node directory is missing; the report must outlive the door's screen:\n" << plain;
    // Below the door's last screen, whose status rows the shut-down cleared.
    const std::vector<PaneRow> rows = ParsePane(pane.Capture());
    ASSERT_GE(rows.size(), 26u);
    EXPECT_EQ(RowText(rows[25]).rfind("Runtime error 003 at 0001:0003.", 0), 0u) << plain;
}

} // namespace
