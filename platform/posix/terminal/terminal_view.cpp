// Draws the text-mode cell memory on the sysop's terminal: each cell as its
// code page 437 glyph in the terminal's character set (terminal/charset.h),
// in the PC's own colours where the terminal has 24-bit colour and the
// nearest it has where not (terminal/terminal_capabilities.h), redrawing
// only the cells that changed since the last refresh. Nothing from cell
// memory reaches the terminal as a raw byte: every character code goes
// through the glyph table.
//
// The view draws on the terminal's normal screen, not the alternate one: as
// on a PC, what the door showed stays when it ends, with the cursor on the
// first status row, where the shell's prompt (or a run-time error report)
// comes; nothing at the end scrolls the terminal.
//
// A terminal of 80 x 25 or more shows the PC screen at its top left. One of
// fewer rows shows the two status rows at its bottom and above them as many
// rows of the work window as fit, a run of rows that holds the cursor's row
// and moves only when the cursor leaves it. Columns past a narrower
// terminal's right edge are cut, but the status rows keep their figures:
// the caller's name, Time On and Time Left come first (StatusPlace). A
// resize redraws at the new size.
#include "platform/posix/terminal/terminal_view.h"
#include "platform/virtual_pc/os/sysop_console.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "base/control_codes.h"
#include "platform/posix/terminal/charset.h"
#include "platform/posix/terminal/terminal.h"
#include "platform/virtual_pc/pc/video_memory.h"
#include "platform/text_screen.h"

namespace {

// The door keeps the bottom two rows for its status line; above them is
// the work window.
constexpr int StatusRows = 2;
constexpr int WorkRows = ScreenRows - StatusRows;

// The status rows' right-hand figures, Time On over Time Left, stand in
// columns 66 to 79 (from 0: 65 to 78); with the column after them, the
// figure field is 15 cells wide.
constexpr int FigureFirstColumn = 65;
constexpr int FigureCells = ScreenColumns - FigureFirstColumn;
// From this width down, both figures no longer fit beside the name on the
// first status row with the second row's items (up to the rate text, which
// ends at column 58) whole below: each figure then ends its own row.
constexpr int FiguresTogetherWidth = 60;

struct Position {
    int row = -1, column = -1;
    bool operator==(const Position&) const = default;
};
constexpr Position Nowhere{};
constexpr int NoAttribute = -1;

// How the status rows are shown.
enum class StatusLayout : uint8_t {
    AsOnThePc,        // 80 columns or more
    FiguresTogether,  // the name, then Time On and Time Left at the right edge; row 25's items below
    FiguresAtRowEnds, // each row's left part, then its figure at the right edge
};

// Which terminal row shows each PC row, and how the columns are shown.
struct Layout {
    int terminalRows = ScreenRows;
    int terminalColumns = ScreenColumns;
    int workShown = WorkRows; // work window rows that fit
    int workTop = 0;          // the first of them
    StatusLayout status = StatusLayout::AsOnThePc;
};

struct Tables {
    std::array<std::string, 256> glyphs;
    std::array<std::string, 256> attributes;
};

struct View {
    int fd = -1;
    TerminalCapabilities terminal;
    Tables tables;
    Layout layout;
    std::array<uint16_t, ScreenCells> shown{};
    bool redrawAll = true;
    int attribute = NoAttribute;       // of the last attribute sequence written
    Position terminalCursor = Nowhere; // where the terminal's cursor is; unknown
    bool cursorShown = false;
    std::string out;
};

View view;

volatile sig_atomic_t resized = 0;
// Written on a crash or fatal signal too (terminal.h): plain colours, the
// cursor shown, on column 1 of the row that shows PC row 24.
std::array<char, 256> restoreText{};
std::size_t restoreLength = 0;

void NoteResize(int) { resized = 1; }

void BuildTables()
{
    for (int code = 0; code < 256; ++code) {
        view.tables.glyphs[code] = CharsetGlyph(static_cast<uint8_t>(code));
        view.tables.attributes[code] = AttributeSequence(view.terminal, static_cast<uint8_t>(code));
    }
}

// The terminal row (from 0) that shows PC row `row`, or -1.
int TerminalRow(const Layout& layout, int row)
{
    if (layout.terminalRows >= ScreenRows)
        return row;
    if (row >= WorkRows) {
        const int shown = layout.terminalRows - (ScreenRows - row);
        return shown >= 0 ? shown : Nowhere.row;
    }
    if (row < layout.workTop || row >= layout.workTop + layout.workShown)
        return Nowhere.row;
    return row - layout.workTop;
}

// A status row's cell on a terminal narrower than the PC: which status row
// (0 or 1) and column show it, or none.
Position StatusPlace(const Layout& layout, int statusRow, int column)
{
    const int width = layout.terminalColumns;
    const bool figure = column >= FigureFirstColumn;
    const int figureColumn = column - FigureFirstColumn;
    if (layout.status == StatusLayout::FiguresTogether) {
        if (figure)
            return {0, width - FigureCells * (StatusRows - statusRow) + figureColumn};
        if (statusRow == 0)
            return {0, column < width - StatusRows * FigureCells ? column : Nowhere.column};
        return {1, column};
    }
    if (figure)
        return {statusRow, width - FigureCells + figureColumn};
    return {statusRow, column < width - FigureCells ? column : Nowhere.column};
}

// The terminal cell that shows PC cell `cell`, or Nowhere.
Position Place(const Layout& layout, int cell)
{
    const int row = cell / ScreenColumns;
    const int column = cell % ScreenColumns;
    Position place{TerminalRow(layout, row), column};
    if (row >= WorkRows && layout.status != StatusLayout::AsOnThePc) {
        const Position status = StatusPlace(layout, row - WorkRows, column);
        place = {TerminalRow(layout, WorkRows + status.row), status.column};
    }
    if (place.row < 0 || place.column < 0 || place.column >= layout.terminalColumns)
        return Nowhere;
    return place;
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
    layout.terminalColumns = size.ws_col;
    layout.workShown = layout.terminalRows >= ScreenRows ? WorkRows
                       : layout.terminalRows > StatusRows ? layout.terminalRows - StatusRows
                                                          : 0;
    if (layout.workTop + layout.workShown > WorkRows)
        layout.workTop = WorkRows - layout.workShown;
    layout.status = layout.terminalColumns >= ScreenColumns       ? StatusLayout::AsOnThePc
                    : layout.terminalColumns >= FiguresTogetherWidth ? StatusLayout::FiguresTogether
                                                                     : StatusLayout::FiguresAtRowEnds;
}

void SetRestoreText(const Layout& layout)
{
    const int row = TerminalRow(layout, WorkRows);
    const std::string text = view.terminal.plain + view.terminal.showCursor +
                             CursorAddressSequence(view.terminal, row < 0 ? layout.terminalRows - 1 : row, 0);
    restoreLength = text.size() < restoreText.size() ? text.size() : 0;
    std::memcpy(restoreText.data(), text.data(), restoreLength);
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

void MoveTerminalCursor(Position place)
{
    view.out += CursorAddressSequence(view.terminal, place.row, place.column);
    view.terminalCursor = place;
}

void HideWhileDrawing()
{
    if (!view.cursorShown)
        return;
    view.out += view.terminal.hideCursor;
    view.cursorShown = false;
}

void DrawCell(int cell, uint16_t content)
{
    view.shown[static_cast<std::size_t>(cell)] = content;
    const Position place = Place(view.layout, cell);
    if (place == Nowhere)
        return;
    const uint8_t ch = CellCharacter(content);
    const uint8_t attribute = CellAttribute(content);
    HideWhileDrawing();
    if (view.terminalCursor != place)
        MoveTerminalCursor(place);
    if (view.attribute != attribute) {
        view.out += view.tables.attributes[attribute];
        view.attribute = attribute;
    }
    view.out += view.tables.glyphs[ch];
    // After the last column the terminal's cursor waits to wrap; place it anew.
    view.terminalCursor =
        place.column + 1 < view.layout.terminalColumns ? Position{place.row, place.column + 1} : Nowhere;
}

void PlaceCursor(const VideoState& video)
{
    const bool visible = (video.cursorShape & CursorHiddenShape) == 0;
    const Position place = Place(view.layout, video.cursorRow * ScreenColumns + video.cursorColumn);
    if (!visible || place == Nowhere) {
        HideWhileDrawing();
        return;
    }
    if (view.terminalCursor != place)
        MoveTerminalCursor(place);
    if (!view.cursorShown) {
        view.out += view.terminal.showCursor;
        view.cursorShown = true;
    }
}

void ClearTerminal()
{
    view.out += view.terminal.plain + view.terminal.clearScreen;
    view.attribute = NoAttribute;
    view.terminalCursor = Nowhere;
}

// The terminal's size now differs from the one the layout was made for.
bool SizeChanged(const Layout& layout)
{
    Layout now = layout;
    ReadTerminalSize(now);
    return now.terminalRows != layout.terminalRows || now.terminalColumns != layout.terminalColumns;
}

void Draw()
{
    const VideoState& video = VideoMemoryState();
    if (resized != 0) {
        resized = 0;
        ReadTerminalSize(view.layout);
        SetRestoreText(view.layout);
        ClearTerminal();
        view.redrawAll = true;
    }
    if (FollowCursor(view.layout, video.cursorRow)) {
        view.terminalCursor = Nowhere;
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

void TerminalViewStart(int fd, const TerminalCapabilities& terminal)
{
    view = View{};
    view.fd = fd;
    view.terminal = terminal;
    BuildTables();
    ReadTerminalSize(view.layout);
    SetRestoreText(view.layout);
    struct sigaction action{};
    action.sa_handler = NoteResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a waiting read returns, and the view redraws
    sigaction(SIGWINCH, &action, nullptr);
    resized = 0;
    ClearTerminal();
    view.out += view.terminal.hideCursor;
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

bool TerminalViewResizePending() { return view.fd >= 0 && resized != 0; }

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

void SysopScreenUpdate() { TerminalViewUpdate(); }

bool SysopScreenShowing() { return TerminalViewShowing(); }

void SysopScreenBell() { TerminalViewBell(); }
