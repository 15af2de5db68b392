#pragma once
// What the sysop's terminal can do, as terminfo (ncurses' libtinfo) tells it
// for the type TERM names: cursor addressing, colours, the cursor's
// visibility, the alternate screen; and the sequences the view sends for
// them.
#include <cstdint>
#include <string>

enum class ColourDepth : uint8_t {
    Monochrome, // no colours: bold for bright, reverse for a coloured background
    Ansi8,      // eight colours: bright foregrounds as bold
    Ansi16,     // sixteen: the bright ones as colours 8 to 15 (SGR 90 to 97)
    Indexed256, // the 256-colour palette: the nearest of its fixed colours
    Direct,     // 24-bit colour: the PC's own
};

// Strings as terminfo holds them; empty where the terminal has none.
struct TerminalCapabilities {
    ColourDepth colours = ColourDepth::Direct;
    std::string cursorAddress; // cup: row and column from 0, through tiparm
    std::string clearScreen;   // clear: blanks everywhere, cursor home
    std::string hideCursor;    // civis
    std::string showCursor;    // cnorm
    std::string plain;         // sgr0: no colour, no bold, no blink
    std::string bold;
    std::string blink;
    std::string reverse;
    std::string setForeground; // setaf: colour number, through tiparm
    std::string setBackground; // setab
    // smcup: the view keeps to the normal screen, so that what the door
    // showed stays when it ends, as on a PC; the terminal is known to have
    // an alternate one.
    bool alternateScreen = false;
};

// An ANSI terminal of 24-bit colour (the view's own tests draw on it).
TerminalCapabilities AnsiDirectColourTerminal();

// The capabilities of the terminal type that TERM names, on `fd`; direct
// colour also when COLORTERM says "truecolor" or "24bit". False, with
// `whyNot` set (one short line), when the terminal cannot show the screen: no TERM, a type
// that terminfo does not know, or one without cursor addressing.
bool ReadTerminalCapabilities(int fd, TerminalCapabilities& capabilities, std::string& whyNot);

// The sequence that moves the cursor to `row` and `column`, from 0.
std::string CursorAddressSequence(const TerminalCapabilities& capabilities, int row, int column);
// The sequence that shows a PC text attribute from plain: its colours (or
// what the terminal has in their place) and its blink.
std::string AttributeSequence(const TerminalCapabilities& capabilities, uint8_t attribute);
