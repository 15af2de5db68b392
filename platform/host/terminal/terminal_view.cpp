// Draws the text-mode cell memory on the sysop's terminal: each cell as its
// code page 437 glyph in the terminal's character set (terminal/charset.h),
// in the PC's own colours (24-bit SGR, so brown stays brown), redrawing only
// the cells that changed since the last refresh. Nothing from cell memory
// reaches the terminal as a raw byte: every character code goes through the
// glyph table.
//
// The view draws on the terminal's normal screen, not the alternate one: as
// on a PC, what the door showed stays when it ends, with the cursor on the
// first status row, where the shell's prompt (or a run-time error report)
// comes; nothing at the end scrolls the terminal.
//
// A terminal of 80 x 25 or more shows the PC screen at its top left. A
// smaller one shows the two status rows at its bottom and above them as
// many rows of the work window as fit, a run of rows that holds the
// cursor's row and moves only when the cursor leaves it; columns past the
// terminal's right edge are cut. A resize redraws at the new size.
#include "platform/host/terminal/terminal_view.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "base/control_codes.h"
#include "base/text_attribute.h"
#include "platform/host/pc/video_memory.h"
#include "platform/host/terminal/charset.h"
#include "platform/host/terminal/terminal.h"
#include "platform/text_screen.h"

namespace {

constexpr char ClearAndHome[] = "\x1b[0m\x1b[2J\x1b[H";
constexpr char HideTerminalCursor[] = "\x1b[?25l";
constexpr char ShowTerminalCursor[] = "\x1b[?25h";

constexpr int NoPosition = -1;
// The door keeps the bottom two rows for its status line; above them is
// the work window.
constexpr int StatusRows = 2;
constexpr int WorkRows = ScreenRows - StatusRows;

struct Rgb {
    int red, green, blue;
};

// The PC's sixteen text colours (brown at #AA5500, not dark yellow).
constexpr std::array<Rgb, 16> Palette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

std::string ColourSgr(uint8_t attribute)
{
    const Rgb& foreground = Palette[attribute & TextAttribute::ForegroundBrightBits];
    const Rgb& background = Palette[(attribute & TextAttribute::BackgroundBits) >> TextAttribute::BackgroundShift];
    std::string text = "\x1b[0;38;2;" + std::to_string(foreground.red) + ";" + std::to_string(foreground.green) + ";" +
                       std::to_string(foreground.blue) + ";48;2;" + std::to_string(background.red) + ";" +
                       std::to_string(background.green) + ";" + std::to_string(background.blue);
    if ((attribute & TextAttribute::BlinkBit) != 0)
        text += ";5";
    text += "m";
    return text;
}

struct Tables {
    std::array<std::string, 256> glyphs;
    std::array<std::string, 256> colours;
};

Tables tables;

void BuildTables()
{
    tables = [] {
        Tables built;
        for (int code = 0; code < 256; ++code) {
            built.glyphs[code] = CharsetGlyph(static_cast<uint8_t>(code));
            built.colours[code] = ColourSgr(static_cast<uint8_t>(code));
        }
        return built;
    }();
}

// Which terminal row shows each PC row, and how many columns fit.
struct Layout {
    int terminalRows = ScreenRows;
    int columns = ScreenColumns;
    int workShown = WorkRows;  // work window rows that fit
    int workTop = 0;           // the first of them
};

struct View {
    int fd = -1;
    Layout layout;
    std::array<uint16_t, ScreenCells> shown{};
    bool redrawAll = true;
    int colour = NoPosition;           // attribute of the last SGR written; none yet
    int terminalPosition = NoPosition; // cell the terminal's cursor is on; unknown
    bool cursorShown = false;
    std::string out;
};

View view;

volatile sig_atomic_t resized = 0;
// Written on a crash or fatal signal too (terminal.h): plain colours, the
// cursor shown, on column 1 of the row that shows PC row 24.
std::array<char, 48> restoreText{};
std::size_t restoreLength = 0;

void NoteResize(int) { resized = 1; }

// The terminal row (0-based) that shows PC row `row`, or NoPosition.
int TerminalRow(const Layout& layout, int row)
{
    if (layout.terminalRows >= ScreenRows)
        return row;
    if (row >= WorkRows) {
        const int shown = layout.terminalRows - (ScreenRows - row);
        return shown >= 0 ? shown : NoPosition;
    }
    if (row < layout.workTop || row >= layout.workTop + layout.workShown)
        return NoPosition;
    return row - layout.workTop;
}

void ReadTerminalSize(Layout& layout)
{
    winsize size{};
    // Not a terminal (a test's file): a PC-sized one.
    if (ioctl(view.fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        size.ws_row = ScreenRows;
        size.ws_col = ScreenColumns;
    }
    layout.terminalRows = size.ws_row;
    layout.columns = size.ws_col < ScreenColumns ? size.ws_col : ScreenColumns;
    layout.workShown = layout.terminalRows >= ScreenRows ? WorkRows
                       : layout.terminalRows > StatusRows ? layout.terminalRows - StatusRows
                                                          : 0;
    if (layout.workTop + layout.workShown > WorkRows)
        layout.workTop = WorkRows - layout.workShown;
}

void SetRestoreText(const Layout& layout)
{
    const int row = TerminalRow(layout, WorkRows);
    const int length = std::snprintf(restoreText.data(), restoreText.size(), "\x1b[0m%s\x1b[%d;1H", ShowTerminalCursor,
                                     (row == NoPosition ? layout.terminalRows - 1 : row) + 1);
    restoreLength = static_cast<std::size_t>(length);
    TerminalSetRestoreText(restoreText.data(), restoreLength);
}

// The run of work rows shown follows the cursor when it leaves it.
bool FollowCursor(Layout& layout, int cursorRow)
{
    if (layout.terminalRows >= ScreenRows || cursorRow >= WorkRows || layout.workShown == 0)
        return false;
    int top = layout.workTop;
    if (cursorRow < top)
        top = cursorRow;
    else if (cursorRow >= top + layout.workShown)
        top = cursorRow - layout.workShown + 1;
    if (top == layout.workTop)
        return false;
    layout.workTop = top;
    return true;
}

void WriteAll(const char* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = write(view.fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

// To the terminal cell that shows `cell`, which is in view.
void MoveTerminalCursor(int cell)
{
    view.out += "\x1b[" + std::to_string(TerminalRow(view.layout, cell / ScreenColumns) + 1) + ";" +
                std::to_string(cell % ScreenColumns + 1) + "H";
    view.terminalPosition = cell;
}

bool InView(int cell)
{
    return cell % ScreenColumns < view.layout.columns && TerminalRow(view.layout, cell / ScreenColumns) != NoPosition;
}

void HideWhileDrawing()
{
    if (!view.cursorShown)
        return;
    view.out += HideTerminalCursor;
    view.cursorShown = false;
}

void DrawCell(int cell, uint16_t content)
{
    view.shown[static_cast<std::size_t>(cell)] = content;
    if (!InView(cell))
        return;
    const uint8_t ch = CellCharacter(content);
    const uint8_t attribute = CellAttribute(content);
    HideWhileDrawing();
    if (view.terminalPosition != cell)
        MoveTerminalCursor(cell);
    if (view.colour != attribute) {
        view.out += tables.colours[attribute];
        view.colour = attribute;
    }
    view.out += tables.glyphs[ch];
    // After the last column the terminal's cursor waits to wrap; place it anew.
    view.terminalPosition = (cell % ScreenColumns == view.layout.columns - 1) ? NoPosition : cell + 1;
}

void PlaceCursor(const VideoState& video)
{
    const bool visible = (video.cursorShape & CursorHiddenShape) == 0;
    if (!visible) {
        HideWhileDrawing();
        return;
    }
    const int cell = video.cursorRow * ScreenColumns + video.cursorColumn;
    if (!InView(cell)) {
        HideWhileDrawing();
        return;
    }
    if (view.terminalPosition != cell)
        MoveTerminalCursor(cell);
    if (!view.cursorShown) {
        view.out += ShowTerminalCursor;
        view.cursorShown = true;
    }
}


// The terminal's size now, as the layout keeps it.
bool SizeChanged(const Layout& layout)
{
    Layout now = layout;
    ReadTerminalSize(now);
    return now.terminalRows != layout.terminalRows || now.columns != layout.columns;
}

void Draw()
{
    const VideoState& video = HostVideo();
    if (resized != 0) {
        resized = 0;
        ReadTerminalSize(view.layout);
        SetRestoreText(view.layout);
        view.out += ClearAndHome;
        view.colour = NoPosition;
        view.terminalPosition = NoPosition;
        view.redrawAll = true;
    }
    if (FollowCursor(view.layout, video.cursorRow)) {
        view.terminalPosition = NoPosition;
        view.redrawAll = true;
    }
    for (int cell = 0; cell < ScreenCells; ++cell)
        if (view.redrawAll || video.cells[cell] != view.shown[static_cast<std::size_t>(cell)])
            DrawCell(cell, video.cells[cell]);
    view.redrawAll = false;
    PlaceCursor(video);
    WriteAll(view.out.data(), view.out.size());
    view.out.clear();
}

} // namespace

void TerminalViewStart(int fd)
{
    view = View{};
    view.fd = fd;
    BuildTables();
    ReadTerminalSize(view.layout);
    SetRestoreText(view.layout);
    struct sigaction action{};
    action.sa_handler = NoteResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a waiting read returns, and the view redraws
    sigaction(SIGWINCH, &action, nullptr);
    resized = 0;
    view.out = std::string(ClearAndHome) + HideTerminalCursor;
    WriteAll(view.out.data(), view.out.size());
    view.out.clear();
}

bool TerminalViewShowing() { return view.fd >= 0; }

void TerminalViewRefresh()
{
    if (view.fd < 0)
        return;
    // Resizes that come close together may have changed the size again
    // while the view drew (their signals taken as one): it draws again
    // until the size it drew at is the terminal's.
    for (;;) {
        Draw();
        if (resized == 0 && !SizeChanged(view.layout))
            return;
        resized = 1;
    }
}

void TerminalViewUpdate()
{
    if (view.fd < 0)
        return;
    // Both are taken: a resize redraws though no cell changed.
    const bool changed = VideoMemoryTakeChange();
    if (!changed && resized == 0)
        return;
    TerminalViewRefresh();
}

void TerminalViewStop()
{
    if (view.fd < 0)
        return;
    WriteAll(restoreText.data(), restoreLength);
    TerminalSetRestoreText(nullptr, 0);
    signal(SIGWINCH, SIG_DFL);
    view.fd = -1;
}

void TerminalViewBell()
{
    if (view.fd < 0)
        return;
    const char bell = Bel;
    WriteAll(&bell, 1);
}
