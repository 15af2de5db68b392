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

#include "platform/host/terminal/terminal.h"
#include "platform/host/pc/video_memory.h"
#include "platform/video.h"
#include "base/control_codes.h"
#include "base/text_attribute.h"

namespace {

constexpr char ClearAndHome[] = "\x1b[0m\x1b[2J\x1b[H";
constexpr char HideTerminalCursor[] = "\x1b[?25l";
constexpr char ShowTerminalCursor[] = "\x1b[?25h";
// Also written by the terminal's restore on a crash or fatal signal: plain
// colours, the cursor shown, and on the line below the screen's last row
// (a terminal of 25 rows scrolls the image up by one).
constexpr char RestoreText[] = "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";

constexpr uint16_t CharacterBits = 0x00FF;
constexpr uint8_t AttributeShift = 8;
constexpr int NoPosition = -1;

// Code page 437 as Unicode; the control codes have their PC glyphs.
constexpr std::array<char16_t, 256> Cp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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
            built.glyphs[code] = Utf8(Cp437[code]);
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
    const uint8_t ch = static_cast<uint8_t>(content & CharacterBits);
    const uint8_t attribute = static_cast<uint8_t>(content >> AttributeShift);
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
