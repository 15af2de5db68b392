// Draws the text-mode cell memory on the sysop's terminal: each cell as the
// Unicode character of its code page 437 glyph, in the PC's own colours
// (24-bit SGR, so brown stays brown), redrawing only the cells that changed
// since the last refresh. Nothing from cell memory reaches the terminal as a
// raw byte: every character code goes through the glyph table.
//
// The view draws on the terminal's normal screen, not the alternate one: as
// on a PC, what the door showed stays when it ends, and the shell's prompt
// (or a run-time error report) comes below the 25 rows.
#include "platform/host/terminal/terminal_view.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <unistd.h>

#include "base/control_codes.h"
#include "base/text_attribute.h"
#include "platform/host/pc/video_memory.h"
#include "platform/host/terminal/cp437.h"
#include "platform/host/terminal/terminal.h"
#include "platform/text_screen.h"

namespace {

constexpr char ClearAndHome[] = "\x1b[0m\x1b[2J\x1b[H";
constexpr char HideTerminalCursor[] = "\x1b[?25l";
constexpr char ShowTerminalCursor[] = "\x1b[?25h";
// Also written by the terminal's restore on a crash or fatal signal: plain
// colours, the cursor shown, and on the line below the screen's last row
// (a terminal of 25 rows scrolls the image up by one).
constexpr char RestoreText[] = "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";

constexpr int NoPosition = -1;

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

std::string Utf8(char16_t codePoint)
{
    std::string text;
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    return text;
}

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

const Tables& Lookup()
{
    static const Tables tables = [] {
        Tables built;
        for (int code = 0; code < 256; ++code) {
            built.glyphs[code] = Utf8(Cp437Glyph(static_cast<uint8_t>(code)));
            built.colours[code] = ColourSgr(static_cast<uint8_t>(code));
        }
        return built;
    }();
    return tables;
}

struct View {
    int fd = -1;
    std::array<uint16_t, ScreenCells> shown{};
    bool redrawAll = true;
    int colour = NoPosition;           // attribute of the last SGR written; none yet
    int terminalPosition = NoPosition; // cell the terminal's cursor is on; unknown
    bool cursorShown = false;
    std::string out;
};

View view;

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

void MoveTerminalCursor(int cell)
{
    view.out += "\x1b[" + std::to_string(cell / ScreenColumns + 1) + ";" + std::to_string(cell % ScreenColumns + 1) + "H";
    view.terminalPosition = cell;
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
    const Tables& tables = Lookup();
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
    view.terminalPosition = (cell % ScreenColumns == ScreenColumns - 1) ? NoPosition : cell + 1;
    view.shown[static_cast<std::size_t>(cell)] = content;
}

void PlaceCursor(const VideoState& video)
{
    const bool visible = (video.cursorShape & CursorHiddenShape) == 0;
    if (!visible) {
        HideWhileDrawing();
        return;
    }
    const int cell = video.cursorRow * ScreenColumns + video.cursorColumn;
    if (view.terminalPosition != cell)
        MoveTerminalCursor(cell);
    if (!view.cursorShown) {
        view.out += ShowTerminalCursor;
        view.cursorShown = true;
    }
}

} // namespace

void TerminalViewStart(int fd)
{
    view = View{};
    view.fd = fd;
    Lookup();
    TerminalSetRestoreText(RestoreText, sizeof RestoreText - 1);
    view.out = std::string(ClearAndHome) + HideTerminalCursor;
    WriteAll(view.out.data(), view.out.size());
    view.out.clear();
}

bool TerminalViewShowing() { return view.fd >= 0; }

void TerminalViewRefresh()
{
    if (view.fd < 0)
        return;
    const VideoState& video = HostVideo();
    for (int cell = 0; cell < ScreenCells; ++cell)
        if (view.redrawAll || video.cells[cell] != view.shown[static_cast<std::size_t>(cell)])
            DrawCell(cell, video.cells[cell]);
    view.redrawAll = false;
    PlaceCursor(video);
    WriteAll(view.out.data(), view.out.size());
    view.out.clear();
}

void TerminalViewUpdate()
{
    if (view.fd < 0 || !VideoMemoryTakeChange())
        return;
    TerminalViewRefresh();
}

void TerminalViewStop()
{
    if (view.fd < 0)
        return;
    WriteAll(RestoreText, sizeof RestoreText - 1);
    TerminalSetRestoreText(nullptr, 0);
    view.fd = -1;
}

void TerminalViewBell()
{
    if (view.fd < 0)
        return;
    const char bell = Bel;
    WriteAll(&bell, 1);
}
