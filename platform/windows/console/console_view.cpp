#include "platform/windows/console/console_view.h"
#include "platform/virtual_pc/os/sysop_console.h"

#include "platform/windows/api/windows_api.h"

#include <array>

#include "platform/virtual_pc/pc/video_memory.h"
#include "platform/virtual_pc/sysop/cp437.h"
#include "platform/text_screen.h"

namespace {

// The PC's attribute: foreground colour in bits 0 to 3, background in 4 to
// 6, as the console's. Bit 7 blinks on a PC; the console would show a
// bright background instead, so it is left out.
constexpr uint8_t ConsoleAttributeBits = 0x7F;
// A cursor's height in scan lines of the PC's 8-line character cell.
constexpr uint8_t CellScanLines = 8;
constexpr uint8_t ScanLineBits = 0x1F;
constexpr char Bell = 0x07;

HANDLE output = INVALID_HANDLE_VALUE;
bool showing = false;
COORD origin{};
CONSOLE_CURSOR_INFO cursorBefore{};

void DrawCells()
{
    const VideoState& video = VideoMemoryState();
    std::array<CHAR_INFO, ScreenCells> cells{};
    for (uint16_t i = 0; i < ScreenCells; ++i) {
        cells[i].Char.UnicodeChar = static_cast<WCHAR>(Cp437Glyph(CellCharacter(video.cells[i])));
        cells[i].Attributes = CellAttribute(video.cells[i]) & ConsoleAttributeBits;
    }
    SMALL_RECT region{origin.X, origin.Y, static_cast<SHORT>(origin.X + ScreenColumns - 1),
                      static_cast<SHORT>(origin.Y + ScreenRows - 1)};
    WriteConsoleOutputW(output, cells.data(), COORD{ScreenColumns, ScreenRows}, COORD{0, 0}, &region);
}

void PlaceCursor()
{
    const VideoState& video = VideoMemoryState();
    SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(origin.X + video.cursorColumn),
                                           static_cast<SHORT>(origin.Y + video.cursorRow)});
    const uint8_t start = static_cast<uint8_t>(video.cursorShape >> 8);
    const uint8_t end = static_cast<uint8_t>(video.cursorShape);
    CONSOLE_CURSOR_INFO cursor{};
    cursor.bVisible = (video.cursorShape & CursorHiddenShape) == 0;
    const int lines = (end & ScanLineBits) - (start & ScanLineBits) + 1;
    cursor.dwSize = static_cast<DWORD>(lines < 1 ? 100 : lines >= CellScanLines ? 100 : lines * 100 / CellScanLines);
    SetConsoleCursorInfo(output, &cursor);
}

} // namespace

bool ConsoleViewStart()
{
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (output == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(output, &info))
        return false;
    if (info.dwSize.X < ScreenColumns || info.dwSize.Y < ScreenRows) {
        const COORD size{static_cast<SHORT>(info.dwSize.X < ScreenColumns ? ScreenColumns : info.dwSize.X),
                         static_cast<SHORT>(info.dwSize.Y < ScreenRows ? ScreenRows : info.dwSize.Y)};
        SetConsoleScreenBufferSize(output, size);
    }
    // The screen goes where the window shows it, as far down as 25 rows fit.
    origin = COORD{info.srWindow.Left, info.srWindow.Top};
    if (info.dwSize.Y >= ScreenRows && origin.Y > info.dwSize.Y - ScreenRows)
        origin.Y = static_cast<SHORT>(info.dwSize.Y - ScreenRows);
    GetConsoleCursorInfo(output, &cursorBefore);
    showing = true;
    VideoMemoryTakeChange();
    DrawCells();
    PlaceCursor();
    return true;
}

bool ConsoleViewShowing() { return showing; }

void ConsoleViewUpdate()
{
    if (!showing || !VideoMemoryTakeChange())
        return;
    DrawCells();
    PlaceCursor();
}

void ConsoleViewStop()
{
    if (!showing)
        return;
    ConsoleViewUpdate();
    SetConsoleCursorInfo(output, &cursorBefore);
    showing = false;
}

void ConsoleViewBell()
{
    if (!showing)
        return;
    DWORD written = 0;
    WriteConsoleA(output, &Bell, 1, &written, nullptr);
}

void SysopScreenUpdate() { ConsoleViewUpdate(); }

bool SysopScreenShowing() { return ConsoleViewShowing(); }

void SysopScreenBell() { ConsoleViewBell(); }
