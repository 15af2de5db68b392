#include "screen/console.h"

#include "base/control_codes.h"
#include "base/string_helpers.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "runtime/program_end.h"

constinit uint8_t LocalAttr = PlainAttr;

namespace {

constexpr uint8_t ExtendedKeyPrefix = 0;

// Window and cursor in 0-based screen coordinates.
constinit uint8_t windowLeft = 0;
constinit uint8_t windowTop = 0;
constinit uint8_t windowRight = ScreenColumns - 1;
constinit uint8_t windowBottom = ScreenRows - 1;
constinit uint8_t cursorX = 0;
constinit uint8_t cursorY = 0;

uint16_t CellIndex(uint8_t x, uint8_t y) { return static_cast<uint16_t>(y * ScreenColumns + x); }

uint16_t BlankCell() { return MakeCell(Blank, LocalAttr); }

// While the cursor is held, moves are noted and the hardware cursor is
// placed once, at the release.
constinit bool cursorHeld = false;
constinit bool cursorMoved = false;

void SyncCursor()
{
    if (cursorHeld) {
        cursorMoved = true;
        return;
    }
    VideoSetCursor(cursorX, cursorY);
}

uint8_t WindowWidth() { return static_cast<uint8_t>(windowRight - windowLeft + 1); }

// A window as wide as the screen is one block of cells, moved at once.
bool WindowIsFullWidth() { return windowLeft == 0 && windowRight == ScreenColumns - 1; }

void ScrollWindowUp()
{
    const uint8_t width = WindowWidth();
    if (WindowIsFullWidth()) {
        const uint16_t moved = static_cast<uint16_t>((windowBottom - windowTop) * ScreenColumns);
        VideoCopyCells(CellIndex(0, static_cast<uint8_t>(windowTop + 1)), CellIndex(0, windowTop), moved);
    } else {
        for (uint8_t y = windowTop; y < windowBottom; ++y)
            VideoCopyCells(CellIndex(windowLeft, static_cast<uint8_t>(y + 1)), CellIndex(windowLeft, y), width);
    }
    VideoFillCells(CellIndex(windowLeft, windowBottom), BlankCell(), width);
}

void LineFeed()
{
    if (cursorY < windowBottom)
        ++cursorY;
    else
        ScrollWindowUp();
}

void PutCharRaw(uint8_t ch)
{
    switch (ch) {
    case Bel:
        SoundBell();
        return;
    case Bs:
        if (cursorX > windowLeft)
            --cursorX;
        break;
    case Cr:
        cursorX = windowLeft;
        break;
    case Lf:
        LineFeed();
        break;
    default:
        VideoWriteCell(CellIndex(cursorX, cursorY), MakeCell(ch, LocalAttr));
        if (cursorX < windowRight) {
            ++cursorX;
        } else {
            cursorX = windowLeft;
            LineFeed();
        }
        break;
    }
    SyncCursor();
}

} // namespace

void ConsoleHoldCursor() { cursorHeld = true; }

void ConsoleReleaseCursor()
{
    cursorHeld = false;
    if (!cursorMoved)
        return;
    cursorMoved = false;
    SyncCursor();
}

void ConsoleTakeBreak()
{
    if (ShutdownRunning() || !TakeCtrlBreak())
        return;
    ConsoleReleaseCursor();
    PutCharRaw('^');
    PutCharRaw('C');
    PutCharRaw(Cr);
    PutCharRaw(Lf);
    EndProgram(ExitCtrlBreak);
}

void ConsoleInit()
{
    windowLeft = 0;
    windowTop = 0;
    windowRight = ScreenColumns - 1;
    windowBottom = ScreenRows - 1;
    VideoGetCursor(cursorX, cursorY);
    if (cursorX >= ScreenColumns || cursorY >= ScreenRows)
        cursorX = cursorY = 0;
    const uint8_t underCursor = CellAttribute(VideoReadCell(CellIndex(cursorX, cursorY)));
    LocalAttr = static_cast<uint8_t>(underCursor & ~TextAttribute::BlinkBit);
}

void ConsoleSetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom)
{
    if (left < 1 || top < 1 || right > ScreenColumns || bottom > ScreenRows || left > right || top > bottom)
        return;
    windowLeft = static_cast<uint8_t>(left - 1);
    windowTop = static_cast<uint8_t>(top - 1);
    windowRight = static_cast<uint8_t>(right - 1);
    windowBottom = static_cast<uint8_t>(bottom - 1);
    cursorX = windowLeft;
    cursorY = windowTop;
    SyncCursor();
}

void ConsoleClearWindow()
{
    if (WindowIsFullWidth()) {
        const uint16_t cells = static_cast<uint16_t>((windowBottom - windowTop + 1) * ScreenColumns);
        VideoFillCells(CellIndex(0, windowTop), BlankCell(), cells);
    } else {
        for (uint8_t y = windowTop; y <= windowBottom; ++y)
            VideoFillCells(CellIndex(windowLeft, y), BlankCell(), WindowWidth());
    }
    cursorX = windowLeft;
    cursorY = windowTop;
    SyncCursor();
}

void ConsoleClearToEol()
{
    VideoFillCells(CellIndex(cursorX, cursorY), BlankCell(), static_cast<uint8_t>(windowRight - cursorX + 1));
}

void ConsoleMoveTo(uint8_t column, uint8_t row)
{
    const uint16_t x = static_cast<uint16_t>(windowLeft + column - 1);
    const uint16_t y = static_cast<uint16_t>(windowTop + row - 1);
    if (column < 1 || row < 1 || x > windowRight || y > windowBottom)
        return;
    cursorX = static_cast<uint8_t>(x);
    cursorY = static_cast<uint8_t>(y);
    SyncCursor();
}

void ConsoleMoveBy(uint16_t columns, uint16_t rows)
{
    const uint16_t column = static_cast<uint16_t>(ConsoleColumn() + columns);
    const uint16_t row = static_cast<uint16_t>(ConsoleRow() + rows);
    ConsoleMoveTo(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

uint8_t ConsoleColumn() { return static_cast<uint8_t>(cursorX - windowLeft + 1); }

uint8_t ConsoleRow() { return static_cast<uint8_t>(cursorY - windowTop + 1); }

void ConsolePutChar(uint8_t ch)
{
    ConsoleTakeBreak();
    PutCharRaw(ch);
}

void ConsolePutCharUnchecked(uint8_t ch) { PutCharRaw(ch); }

void ConsolePutGlyphs(const uint8_t* chars, uint8_t count)
{
    if (count == 0)
        return;
    do {
        const uint8_t room = static_cast<uint8_t>(windowRight - cursorX + 1);
        const uint8_t run = count < room ? count : room;
        VideoWriteText(CellIndex(cursorX, cursorY), chars, run, LocalAttr);
        chars += run;
        count = static_cast<uint8_t>(count - run);
        if (run < room) {
            cursorX = static_cast<uint8_t>(cursorX + run);
        } else {
            cursorX = windowLeft;
            LineFeed();
        }
    } while (count > 0);
    SyncCursor();
}

void ConsoleWrite(const String& text)
{
    if (text.Empty())
        return;
    ConsoleTakeBreak();
    for (uint8_t i = 0; i < text.length; ++i)
        PutCharRaw(text.chars[i]);
}

void ConsoleWrite(const char* text)
{
    if (*text == '\0')
        return;
    ConsoleTakeBreak();
    while (*text != '\0')
        PutCharRaw(static_cast<uint8_t>(*text++));
}

void ConsoleWriteNumber(int32_t value, uint8_t width)
{
    String digits;
    AppendDecimal(digits, value);
    for (uint8_t fill = digits.length; fill < width; ++fill)
        ConsolePutChar(Blank);
    ConsoleWrite(digits);
}

uint16_t ConsoleGetCursorShape() { return VideoGetCursorShape(); }

void ConsoleSetCursorShape(uint16_t shape) { VideoSetCursorShape(shape); }

void ConsoleSetRetraceWait(bool wait) { VideoSetRetraceWait(wait); }

void ConsoleReadLine(String& line)
{
    line.Clear();
    for (;;) {
        ConsoleTakeBreak();
        const int16_t key = KeyboardReadKey();
        ConsoleTakeBreak();
        if (key == KeyEndOfInput)
            EndProgram(ExitNormal);
        const uint8_t ch = static_cast<uint8_t>(key);
        if (ch == Cr) {
            PutCharRaw(Cr);
            PutCharRaw(Lf);
            return;
        }
        if (ch == ExtendedKeyPrefix) {
            KeyboardReadKey(); // the scan code of a function or cursor key
            continue;
        }
        if (ch == Bs) {
            if (line.length > 0) {
                --line.length;
                PutCharRaw(Bs);
                PutCharRaw(Blank);
                PutCharRaw(Bs);
            }
            continue;
        }
        if (ch < Blank || line.length >= LineInputLimit)
            continue;
        line.Append(ch);
        PutCharRaw(ch);
    }
}
