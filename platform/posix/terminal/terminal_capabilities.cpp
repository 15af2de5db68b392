/*
 * Copies what the view needs out of TERM's terminfo entry, then builds cursor and attribute
 * sequences from those copies. ReadTerminalCapabilities loads the entry, fills the strings,
 * chooses the colour depth from them and drops the entry, so the two sequence functions work from
 * the struct alone. At direct colour AttributeSequence writes the colours as numbers itself; at
 * every other depth it starts from the plain string and adds what the terminal has.
 */
#include "platform/posix/terminal/terminal_capabilities.h"

#include <cstdlib>
#include <cstring>
#include <term.h>

#include "base/text_attribute.h"
#include "platform/posix/terminal/terminal_palette.h"

namespace {

// What the view sends without terminfo: ECMA-48 as xterm and its kin take it.
constexpr char AnsiCursorAddress[] = "\x1b[%i%p1%d;%p2%dH";
constexpr char AnsiClearScreen[] = "\x1b[2J\x1b[H";
constexpr char AnsiHideCursor[] = "\x1b[?25l";
constexpr char AnsiShowCursor[] = "\x1b[?25h";
constexpr char AnsiPlain[] = "\x1b[0m";
constexpr char AnsiBold[] = "\x1b[1m";
constexpr char AnsiBlink[] = "\x1b[5m";
constexpr char AnsiReverse[] = "\x1b[7m";

// setupterm's result for a terminal found (curses.h's OK, which term.h
// alone does not define).
constexpr int SetUpDone = 0;

constexpr int Colours8 = 8;
constexpr int Colours16 = 16;
constexpr int Colours256 = 256;

bool Present(const char* capability)
{
    // tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
    // capability; both count as absent.
    return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

std::string StringCapability(const char* name)
{
    const char* value = tigetstr(name);
    return Present(value) ? std::string(value) : std::string();
}

// RGB (ncurses' own, a flag, a number or a string), tmux's Tc, or what the
// terminal program says of itself in COLORTERM.
bool HasDirectColour()
{
    const char* colourTerm = std::getenv("COLORTERM");
    if (colourTerm != nullptr && (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0))
        return true;
    // Asking for a capability as the wrong type gives a negative number, which is true in C++,
    // hence the tests for more than 0.
    return tigetflag("RGB") > 0 || tigetflag("Tc") > 0 || tigetnum("RGB") > 0 || Present(tigetstr("RGB"));
}

ColourDepth ColoursOf(const TerminalCapabilities& capabilities)
{
    if (HasDirectColour())
        return ColourDepth::Direct;
    // Comes after the direct colour test, which needs neither string. Without both of them no
    // colour number can be sent, whatever "colors" says.
    if (capabilities.setForeground.empty() || capabilities.setBackground.empty())
        return ColourDepth::Monochrome;
    // Negative when the entry has no such number, which falls through to Monochrome. A count
    // between two steps takes the lower one: 88 colours give Ansi16.
    const int colours = tigetnum("colors");
    if (colours >= Colours256)
        return ColourDepth::Indexed256;
    if (colours >= Colours16)
        return ColourDepth::Ansi16;
    if (colours >= Colours8)
        return ColourDepth::Ansi8;
    return ColourDepth::Monochrome;
}

std::string WithNumber(const std::string& capability, int number)
{
    if (capability.empty())
        return {};
    // tiparm's result lies in storage that its next call reuses, so it is copied at once.
    const char* text = tiparm(capability.c_str(), number);
    return text != nullptr ? std::string(text) : std::string();
}

// The PC's own colours, which every terminal of 24-bit colour takes as SGR
// 38;2 and 48;2 whatever its terminfo entry says of setaf.
std::string DirectColourSequence(uint8_t attribute)
{
    const Rgb foreground = PcColourRgb(attribute & TextAttribute::ForegroundBrightBits);
    const Rgb background = PcColourRgb((attribute & TextAttribute::BackgroundBits) >> TextAttribute::BackgroundShift);
    // The leading 0 clears bold and blink left by the attribute before, so the result does not
    // depend on what was shown. Attribute 0x1E, yellow on blue, gives
    // 0;38;2;255;255;85;48;2;0;0;170 between the ESC [ and the m.
    std::string text = "\x1b[0;38;2;" + std::to_string(foreground.red) + ";" + std::to_string(foreground.green) + ";" +
                       std::to_string(foreground.blue) + ";48;2;" + std::to_string(background.red) + ";" +
                       std::to_string(background.green) + ";" + std::to_string(background.blue);
    if ((attribute & TextAttribute::BlinkBit) != 0)
        text += ";5";
    text += "m";
    return text;
}

} // namespace

TerminalCapabilities AnsiDirectColourTerminal()
{
    TerminalCapabilities capabilities;
    // setForeground and setBackground stay empty, as direct colour does not use them.
    capabilities.colours = ColourDepth::Direct;
    capabilities.cursorAddress = AnsiCursorAddress;
    capabilities.clearScreen = AnsiClearScreen;
    capabilities.hideCursor = AnsiHideCursor;
    capabilities.showCursor = AnsiShowCursor;
    capabilities.plain = AnsiPlain;
    capabilities.bold = AnsiBold;
    capabilities.blink = AnsiBlink;
    capabilities.reverse = AnsiReverse;
    return capabilities;
}

bool ReadTerminalCapabilities(int fd, TerminalCapabilities& capabilities, std::string& whyNot)
{
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        whyNot = "TERM is not set";
        return false;
    }
    const std::string named = std::string("TERM=") + type;
    int found = 0;
    // With somewhere to put `found`, setupterm returns its error; given null it would print a
    // message and end the program.
    if (setupterm(type, fd, &found) != SetUpDone) {
        whyNot = found == 1    ? named + " is a printing terminal"
                 : found == 0 ? "terminfo knows no " + named
                              : "terminfo's database was not found";
        return false;
    }
    // Failures above leave the caller's struct as it was; the one below, for a missing cup, comes
    // after it has been filled.
    capabilities = TerminalCapabilities{};
    capabilities.cursorAddress = StringCapability("cup");
    capabilities.clearScreen = StringCapability("clear");
    capabilities.hideCursor = StringCapability("civis");
    capabilities.showCursor = StringCapability("cnorm");
    capabilities.plain = StringCapability("sgr0");
    capabilities.bold = StringCapability("bold");
    capabilities.blink = StringCapability("blink");
    capabilities.reverse = StringCapability("rev");
    capabilities.setForeground = StringCapability("setaf");
    capabilities.setBackground = StringCapability("setab");
    capabilities.alternateScreen = !StringCapability("smcup").empty();
    // Needs the two colour strings filled in above and the terminfo entry still loaded, so it
    // stands between them and del_curterm.
    capabilities.colours = ColoursOf(capabilities);
    del_curterm(cur_term);
    if (capabilities.cursorAddress.empty()) {
        whyNot = named + " cannot move the cursor";
        return false;
    }
    return true;
}

std::string CursorAddressSequence(const TerminalCapabilities& capabilities, int row, int column)
{
    // Row goes before column, both from 0; the capability itself adds the one where the terminal
    // counts from 1. With the ANSI string, row 0 and column 0 give ESC [1;1H.
    const char* text = tiparm(capabilities.cursorAddress.c_str(), row, column);
    return text != nullptr ? std::string(text) : std::string();
}

std::string AttributeSequence(const TerminalCapabilities& capabilities, uint8_t attribute)
{
    if (capabilities.colours == ColourDepth::Direct)
        return DirectColourSequence(attribute);
    const uint8_t foreground = attribute & TextAttribute::ForegroundBrightBits;
    const uint8_t background = (attribute & TextAttribute::BackgroundBits) >> TextAttribute::BackgroundShift;
    const bool bright = (foreground & TextAttribute::BrightBit) != 0;
    // Plain goes first because the capabilities added below only switch things on; it must not
    // follow them, or it would undo them.
    std::string text = capabilities.plain;
    switch (capabilities.colours) {
    case ColourDepth::Direct:
        break;
    case ColourDepth::Indexed256:
        text += WithNumber(capabilities.setForeground, PcColourNearest256(foreground));
        text += WithNumber(capabilities.setBackground, PcColourNearest256(background));
        break;
    case ColourDepth::Ansi16:
        text += WithNumber(capabilities.setForeground, PcColourAnsi(foreground));
        text += WithNumber(capabilities.setBackground, PcColourAnsi(background));
        break;
    case ColourDepth::Ansi8:
        // Bold stands in for the bright bit, which is masked off the number below: bright red, 12,
        // becomes bold and ANSI colour 1.
        if (bright)
            text += capabilities.bold;
        text += WithNumber(capabilities.setForeground, PcColourAnsi(foreground & TextAttribute::ForegroundBits));
        text += WithNumber(capabilities.setBackground, PcColourAnsi(background));
        break;
    case ColourDepth::Monochrome:
        if (bright)
            text += capabilities.bold;
        // Any background but black shows as reverse, so attributes 0x1F and 0x4F look alike here:
        // bold and reversed.
        if (background != Colour::Black)
            text += capabilities.reverse;
        break;
    }
    if ((attribute & TextAttribute::BlinkBit) != 0)
        text += capabilities.blink;
    return text;
}
