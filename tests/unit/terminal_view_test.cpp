/*
 * Drives the terminal view on real file descriptors and checks what a terminal would show from the
 * bytes it writes. Tests change cells or the cursor through the video functions, call a refresh or
 * an update, and feed the new output to a small model of an ANSI terminal, whose cells, cursor and
 * counters are then compared. The model keeps its state from one feed to the next, so output that
 * redraws only a part still yields the whole picture. One fixture writes to a memory file read
 * back directly; the other writes to a small pty that a thread drains, which also allows resizes.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <iconv.h>
#include <mutex>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <set>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "platform/posix/terminal/terminal_view.h"
#include "platform/posix/life/test_hooks.h"
#include "platform/video.h"

namespace {

// A component of -1 stands for the terminal's default colour, which an SGR reset restores; it
// equals no palette colour, so a cell drawn without an explicit colour fails the comparison.
struct Colour {
    int red = -1, green = -1, blue = -1;
    bool operator==(const Colour&) const = default;
};

// A glyph of 0 marks a cell that was neither drawn nor cleared, since a clear stores U' '.
struct ShownCell {
    char32_t glyph = 0;
    Colour foreground;
    Colour background;
    bool blink = false;
};

// What a terminal shows after the view's output: enough of an ANSI terminal
// to follow the view (CUP, SGR reset / 24-bit colour / blink, cursor
// visibility, alternate screen, clear, CR and LF). Anything else, and any
// other control byte outside a sequence, is recorded as a fault.
struct MiniTerminal {
    // Stored 80 to a row whatever `width` is, so one index formula serves the small terminals too.
    std::array<ShownCell, ScreenCells> cells{};
    // Both count from 0, whereas the cursor sequence and At() count from 1.
    int row = 0, column = 0;
    bool cursorVisible = true;
    bool alternate = false;
    Colour foreground, background;
    bool blink = false;
    std::vector<std::string> faults;
    // These counters run on across calls of Feed; the fixtures set them to 0 before feeding, so
    // that a test sees the cost of one refresh.
    int glyphsWritten = 0;
    int moves = 0;
    int bells = 0;
    // The terminal's size; a glyph past its edge would wrap on a real one.
    int width = 80;
    int height = 25;

    // Walks the bytes once; Sequence and Glyph each consume one whole item and return the index
    // behind it. Output may come in several calls, but a sequence or character cut in two between
    // calls is recorded as a fault.
    void Feed(const std::string& bytes)
    {
        size_t i = 0;
        while (i < bytes.size()) {
            const uint8_t byte = static_cast<uint8_t>(bytes[i]);
            if (byte == 0x1B) {
                i = Sequence(bytes, i);
                continue;
            }
            if (byte == 7) {
                ++bells;
                ++i;
                continue;
            }
            if (byte == '\r') {
                column = 0;
                ++i;
                continue;
            }
            // Moves down without touching the column and without scrolling; a row past the height
            // shows up as a fault at the next glyph.
            if (byte == '\n') {
                ++row;
                ++i;
                continue;
            }
            if (byte < 0x20 || byte == 0x7F) {
                faults.push_back("raw control byte " + std::to_string(byte));
                ++i;
                continue;
            }
            i = Glyph(bytes, i);
        }
    }

    // Takes the ESC at `i` and returns the index after the final byte. For ESC[5;10H the numbers
    // are {5, 10}, which puts the cursor at row 4, column 9 counted from 0.
    size_t Sequence(const std::string& bytes, size_t i)
    {
        // Only the ESC is consumed here, so the byte after it is read again as ordinary output.
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
            faults.push_back("ESC not followed by [");
            return i + 1;
        }
        size_t end = i + 2;
        while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';' || bytes[end] == '?'))
            ++end;
        if (end >= bytes.size()) {
            faults.push_back("unfinished sequence");
            return end;
        }
        const std::string parameters = bytes.substr(i + 2, end - i - 2);
        const char final = bytes[end];
        std::vector<int> numbers;
        std::string field;
        // The added semicolon closes the last field. Empty parameters thus give {0}, so ESC[m acts
        // as a reset and ESC[H as a move to the top left. The question mark is left out of the
        // numbers but stays in `parameters`, which the private modes are compared with.
        for (char ch : parameters + ";") {
            if (ch == ';') {
                numbers.push_back(field.empty() ? 0 : std::stoi(field));
                field.clear();
            } else if (ch != '?') {
                field.push_back(ch);
            }
        }
        const std::string whole = parameters + final;
        if (whole == "?25l") {
            cursorVisible = false;
        } else if (whole == "?25h") {
            cursorVisible = true;
        } else if (whole == "?1049h") {
            alternate = true;
        } else if (whole == "?1049l") {
            alternate = false;
        } else if (final == 'H') {
            // A missing or zero parameter means 1, as the CUP sequence defines it. Positions are
            // not limited here; one outside the terminal is caught when a glyph is written there.
            row = numbers.size() > 0 && numbers[0] > 0 ? numbers[0] - 1 : 0;
            column = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] - 1 : 0;
            ++moves;
        } else if (final == 'J' && parameters == "2") {
            // The cleared cells take the colours in force at that moment, and the cursor stays
            // where it is.
            cells.fill(ShownCell{U' ', foreground, background, blink});
        } else if (final == 'm') {
            Sgr(numbers);
        } else {
            faults.push_back("unexpected sequence " + parameters + final);
        }
        return end + 1;
    }

    // Applies the codes from left to right, so 0;38;2;170;85;0 first resets everything and then
    // sets the foreground to {170, 85, 0}.
    void Sgr(const std::vector<int>& numbers)
    {
        for (size_t k = 0; k < numbers.size(); ++k) {
            const int code = numbers[k];
            if (code == 0) {
                foreground = background = Colour{};
                blink = false;
            } else if (code == 5) {
                blink = true;
            } else if ((code == 38 || code == 48) && k + 4 < numbers.size() && numbers[k + 1] == 2) {
                // The bound in the condition guarantees all three components; a colour cut short
                // falls through and becomes a fault.
                const Colour colour{numbers[k + 2], numbers[k + 3], numbers[k + 4]};
                (code == 38 ? foreground : background) = colour;
                // Together with the loop's own step this passes the 2 and the three components.
                // Otherwise a component of 0 would be taken for a reset and one of 5 for blink.
                k += 4;
            } else {
                faults.push_back("unexpected SGR " + std::to_string(code));
            }
        }
    }

    // Decodes one UTF-8 character, stores it in the cell under the cursor with the current colours
    // and returns the index behind it.
    size_t Glyph(const std::string& bytes, size_t i)
    {
        const uint8_t lead = static_cast<uint8_t>(bytes[i]);
        // A continuation byte, 80 to BF, cannot start a character and gives length 0, which is a
        // fault that skips one byte.
        int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > bytes.size()) {
            faults.push_back("bad UTF-8");
            return i + 1;
        }
        // The shifted mask keeps the payload bits of the lead byte: for three bytes it is 0F, so
        // E2 98 BA gives 2, 18 and 3A, together U+263A.
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            point = (point << 6) | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
        // The range 80 to 9F holds control characters too; encoded in two bytes they pass the raw
        // byte check in Feed, so they are caught here.
        if (point < 0x20 || (point >= 0x7F && point < 0xA0))
            faults.push_back("control code point " + std::to_string(point));
        if (row >= height || column >= width)
            faults.push_back("glyph past the terminal's edge at row " + std::to_string(row + 1) + ", column " +
                             std::to_string(column + 1));
        // This guards the array, not the terminal's edge: a terminal may be larger than the 80 x
        // 25 cells that are kept.
        if (row < 25 && column < 80)
            cells[row * 80 + column] = ShownCell{point, foreground, background, blink};
        ++glyphsWritten;
        if (column < width - 1)
            ++column; // at the last column the cursor stays: the view must place it anew
        return i + length;
    }

    // Column first, then row, both from 1: At(1, 1) is cells[0] and At(80, 25) is cells[1999].
    // Arguments outside the PC screen are not checked.
    const ShownCell& At(int columnOneBased, int rowOneBased) const { return cells[(rowOneBased - 1) * 80 + columnOneBased - 1]; }
};

// The view writes to a memory file, which keeps every byte in order, so a test can read the output
// at once without a thread. It has no window size, and these tests expect the full 80 x 25 screen.
class TerminalView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the start, so that cells and cursor left by an earlier test do not reach
        // this view.
        HostVideoReset();
        fd = memfd_create("terminal", 0);
        ASSERT_GE(fd, 0);
        TerminalViewStart(fd);
    }
    void TearDown() override
    {
        // Stopping writes the restoring sequences, so the descriptor must still be open. After a
        // test that stops the view itself, this is a second call.
        TerminalViewStop();
        close(fd);
    }

    // Everything the view wrote since the last call.
    std::string Output()
    {
        // The file position, moved by the view's writes, marks the end of its output. The read
        // below uses pread, which leaves that position alone, so the next write still appends.
        const off_t end = lseek(fd, 0, SEEK_CUR);
        std::string bytes(static_cast<size_t>(end - readUpTo), '\0');
        if (!bytes.empty()) {
            EXPECT_EQ(pread(fd, bytes.data(), bytes.size(), readUpTo), static_cast<ssize_t>(bytes.size()));
        }
        readUpTo = end;
        return bytes;
    }

    // The counters afterwards cover all output not yet read, which on the first call includes what
    // the start wrote. Faults become test failures here and are then cleared, so that each is
    // reported once.
    void Refresh()
    {
        TerminalViewRefresh();
        terminal.glyphsWritten = 0;
        terminal.moves = 0;
        terminal.Feed(Output());
        for (const std::string& fault : terminal.faults)
            ADD_FAILURE() << fault;
        terminal.faults.clear();
    }

    // Column and row count from 1, and the attribute goes into the high byte: Cell(10, 5, 'X',
    // 0x1E) writes 0x1E58 at offset 329.
    static void Cell(int column, int row, uint8_t ch, uint8_t attr)
    {
        VideoWriteCell(static_cast<uint16_t>((row - 1) * 80 + column - 1), static_cast<uint16_t>(attr << 8 | ch));
    }

    int fd = -1;
    off_t readUpTo = 0;
    MiniTerminal terminal;
};

// An independent reference for the view's own table. Naming the byte order keeps iconv from
// putting a byte order mark into the four bytes of `out`, which are then read directly as a
// char32_t.
char32_t Cp437ByIconv(uint8_t code)
{
    iconv_t convert = iconv_open("UTF-32LE", "CP437");
    EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1));
    char in = static_cast<char>(code);
    char32_t out = 0;
    char* inPointer = &in;
    char* outPointer = reinterpret_cast<char*>(&out);
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(convert);
    return out;
}

TEST_F(TerminalView, DrawsOnTheNormalScreenAndLeavesTheImageThereWhenItStops)
{
    // Fed by hand, before any refresh, to see what the start alone does: the cursor is hidden and
    // the alternate screen is not entered.
    terminal.Feed(Output());
    EXPECT_FALSE(terminal.alternate);
    EXPECT_FALSE(terminal.cursorVisible);
    Cell(1, 1, 'E', 0x0C);
    Cell(80, 25, 'Z', 0x07);
    Refresh();
    TerminalViewStop();
    const std::string restore = Output();
    terminal.Feed(restore);
    EXPECT_FALSE(terminal.alternate);
    EXPECT_TRUE(terminal.cursorVisible);
    // Without this reset the text that follows would take on the colours of the last cell drawn.
    EXPECT_NE(restore.find("\x1b[0m"), std::string::npos);
    EXPECT_EQ(terminal.cells[0].glyph, U'E');
    EXPECT_EQ(terminal.cells[ScreenCells - 1].glyph, U'Z');
    // The prompt (or a run-time error report) that follows starts in column 1
    // of row 24, the first status row: nothing scrolls the image.
    EXPECT_EQ(terminal.row, 23);
    EXPECT_EQ(terminal.column, 0);
    EXPECT_TRUE(terminal.faults.empty());
}

TEST_F(TerminalView, ShowsEveryCodePage437GlyphAsItsUnicodeCharacter)
{
    // The codes fill the first rows in order, 80 to a row, so code 255 lands in column 16 of row
    // 4.
    for (int code = 0; code < 256; ++code)
        Cell(code % 80 + 1, code / 80 + 1, static_cast<uint8_t>(code), 7);
    Refresh();
    std::set<char32_t> seen;
    for (int code = 0; code < 256; ++code) {
        const char32_t shown = terminal.At(code % 80 + 1, code / 80 + 1).glyph;
        // Below 32 and at 127 iconv gives control characters instead of the PC's pictures; the
        // table further down samples those codes.
        if (code >= 32 && code != 127) {
            EXPECT_EQ(shown, Cp437ByIconv(static_cast<uint8_t>(code))) << "code " << code;
        }
        // Code 0 is left out because it shows as a blank, just as code 32 does. Code 255 still
        // counts as distinct, being U+00A0.
        if (code != 0) {
            EXPECT_TRUE(seen.insert(shown).second) << "code " << code << " shares its glyph";
        }
    }
    const std::vector<std::pair<int, char32_t>> pcGlyphs = {
        {0, U' '},      {1, U'\u263A'},  {2, U'\u263B'},  {3, U'\u2665'},  {7, U'\u2022'},  {8, U'\u25D8'},
        {9, U'\u25CB'}, {10, U'\u25D9'}, {12, U'\u2640'}, {13, U'\u266A'}, {20, U'\u00B6'}, {21, U'\u00A7'},
        {24, U'\u2191'}, {27, U'\u2190'}, {31, U'\u25BC'}, {127, U'\u2302'}, {176, U'\u2591'}, {219, U'\u2588'},
        {254, U'\u25A0'}, {255, U'\u00A0'},
    };
    for (const auto& [code, glyph] : pcGlyphs)
        EXPECT_EQ(terminal.At(code % 80 + 1, code / 80 + 1).glyph, glyph) << "code " << code;
}

TEST_F(TerminalView, UsesThePcPalette)
{
    // Indexed by PC colour number, where blue is 1 and red is 4, the reverse of the ANSI order.
    const std::array<Colour, 16> pc = {{{0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170},
                                        {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
                                        {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255},
                                        {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}}};
    // Each attribute is tried once. 0x9E, for instance, must show colour 14 on colour 1 and blink:
    // the low four bits are the foreground, the next three the background, the top bit the blink.
    for (int attr = 0; attr < 256; ++attr)
        Cell(attr % 80 + 1, attr / 80 + 1, 'A', static_cast<uint8_t>(attr));
    Refresh();
    for (int attr = 0; attr < 256; ++attr) {
        const ShownCell& cell = terminal.At(attr % 80 + 1, attr / 80 + 1);
        EXPECT_EQ(cell.foreground, pc[attr & 15]) << "attribute " << attr;
        EXPECT_EQ(cell.background, pc[(attr >> 4) & 7]) << "attribute " << attr;
        EXPECT_EQ(cell.blink, (attr & 0x80) != 0) << "attribute " << attr;
    }
    EXPECT_EQ(terminal.At(7, 1).foreground, (Colour{170, 85, 0})) << "brown is brown";
}

TEST_F(TerminalView, NeverPassesAControlByteThrough)
{
    // The characters run through 0 to 32 and 127. The attribute steps by 37 from cell to cell, so
    // neighbours always differ in colour and sequences stand between the control codes.
    for (int i = 0; i < ScreenCells; ++i)
        VideoWriteCell(static_cast<uint16_t>(i), static_cast<uint16_t>((i * 37 % 256) << 8 | (i % 34 == 33 ? 127 : i % 33)));
    // Called directly, because the raw bytes have to be scanned before the model consumes them.
    TerminalViewRefresh();
    const std::string bytes = Output();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t byte = static_cast<uint8_t>(bytes[i]);
        // Stricter than the model, which accepts CR, LF and the bell: here ESC is the only control
        // byte allowed.
        ASSERT_FALSE(byte == 0x7F || (byte < 0x20 && byte != 0x1B)) << "byte " << int(byte) << " at " << i;
        if (byte == 0x1B) {
            ASSERT_EQ(bytes[i + 1], '[');
        }
    }
    terminal.Feed(bytes);
    EXPECT_TRUE(terminal.faults.empty());
    EXPECT_EQ(terminal.At(1, 1).glyph, U' ');
    EXPECT_EQ(terminal.At(2, 1).glyph, U'\u263A');
}

TEST_F(TerminalView, RedrawsOnlyTheCellsThatChanged)
{
    Refresh();
    EXPECT_EQ(terminal.glyphsWritten, ScreenCells);
    // Called without the helper so that the bytes themselves can be compared: an unchanged screen
    // must not even produce a cursor move.
    TerminalViewRefresh();
    EXPECT_EQ(Output(), "") << "nothing changed";

    Cell(10, 5, 'X', 0x1E);
    Refresh();
    EXPECT_EQ(terminal.glyphsWritten, 1);
    EXPECT_EQ(terminal.At(10, 5).glyph, U'X');
    EXPECT_EQ(terminal.At(10, 5).background, (Colour{0, 0, 170}));

    Cell(20, 7, 'a', 7);
    Cell(21, 7, 'b', 7);
    Cell(22, 7, 'c', 7);
    Refresh();
    EXPECT_EQ(terminal.glyphsWritten, 3);
    EXPECT_EQ(terminal.At(21, 7).glyph, U'b');

    Cell(20, 7, 'a', 0x70);
    Refresh();
    EXPECT_EQ(terminal.glyphsWritten, 1) << "a change of colour alone is drawn";
    EXPECT_EQ(terminal.At(20, 7).background, (Colour{170, 170, 170}));
    EXPECT_EQ(terminal.At(10, 5).glyph, U'X');
}

// A write of its own that changes only some of its cells, taken by the
// view's update as the door's own writes are: the sysop's terminal shows
// the new cells, and no erased text stays on it.
TEST_F(TerminalView, AnUpdateShowsAWriteThatChangesOnlySomeOfItsCells)
{
    struct Case {
        const char* name;
        std::string before;     // on row 3 from column 1, drawn
        std::string after;      // the write of its own there
        bool fill;              // `after` as blanks to the end of the row (ESC[K)
    };
    const Case cases[] = {
        {"a short run whose last four cells change", "ABCDEFGH", "ABCDWXYZ", false},
        {"a long run whose first cell changes", std::string(30, 'L'), "M" + std::string(29, 'L'), false},
        {"an erase to the end of the row", "HELLO", "", true},
    };
    // The offset of the first cell of row 3, counted in cells from 0.
    constexpr uint16_t Row3 = 2 * 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The padding lies beyond the length passed on, so a read of up to VideoTextReadAhead
        // characters past the text stays within the string.
        std::string text = c.before + std::string(VideoTextReadAhead, ' ');
        // Blanks the whole row, so that nothing of the previous case, such as its 30 letters,
        // remains behind the shorter text.
        VideoFillCells(Row3, MakeCell(' ', 7), 80);
        VideoWriteText(Row3, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(c.before.size()), 7);
        // The first text has to be drawn before the second write; otherwise the view would meet
        // both at once and no partial change would be tested.
        TerminalViewUpdate();
        terminal.Feed(Output());
        ASSERT_EQ(terminal.At(1, 3).glyph, static_cast<char32_t>(c.before[0]));

        if (c.fill) {
            VideoFillCells(Row3, MakeCell(' ', 7), 80);
        } else {
            text = c.after + std::string(VideoTextReadAhead, ' ');
            VideoWriteText(Row3, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(c.after.size()), 7);
        }
        TerminalViewUpdate();
        terminal.Feed(Output());
        // After the erase, a blank is expected in each column the old text covered, five for
        // HELLO.
        const std::string shown = c.fill ? std::string(c.before.size(), ' ') : c.after;
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(terminal.At(static_cast<int>(i) + 1, 3).glyph, static_cast<char32_t>(shown[i])) << "column " << i + 1;
    }
}

// The two cells are neighbours in video memory, but after column 80 terminals differ in where the
// cursor stands, so the view must not rely on a wrap to reach the next row.
TEST_F(TerminalView, PlacesTheCursorAfterTheLastColumnOfARow)
{
    Refresh();
    Cell(80, 3, 'E', 7);
    Cell(1, 4, 'N', 7);
    Refresh();
    EXPECT_EQ(terminal.At(80, 3).glyph, U'E');
    EXPECT_EQ(terminal.At(1, 4).glyph, U'N');
    EXPECT_EQ(terminal.moves, 3) << "row 3, then row 4 after the last column, then the cursor";
}

TEST_F(TerminalView, ShowsTheCursorWhereItIsUnlessItsShapeHidesIt)
{
    VideoSetCursor(11, 6);
    Refresh();
    EXPECT_TRUE(terminal.cursorVisible);
    EXPECT_EQ(terminal.row, 6);
    EXPECT_EQ(terminal.column, 11);

    // The high byte is the cursor's start line; 0x20 in it is the bit that hides the cursor.
    VideoSetCursorShape(0x2000);
    Refresh();
    EXPECT_FALSE(terminal.cursorVisible);

    VideoSetCursorShape(0x2607);
    // Moved while hidden; once the shape shows the cursor again it must appear at this new place,
    // with no cell redrawn.
    VideoSetCursor(0, 24);
    Refresh();
    EXPECT_FALSE(terminal.cursorVisible) << "bit 5 of the start line hides the cursor";

    VideoSetCursorShape(0x0607);
    Refresh();
    EXPECT_TRUE(terminal.cursorVisible);
    EXPECT_EQ(terminal.row, 24);
    EXPECT_EQ(terminal.column, 0);
    EXPECT_EQ(terminal.glyphsWritten, 0);
}

TEST_F(TerminalView, RingsTheBell)
{
    // Discards what the start wrote, so that the comparison below sees the bell alone.
    Output();
    TerminalViewBell();
    EXPECT_EQ(Output(), "\x07");
}

// A terminal smaller than the PC's screen, a pty of 60 x 20: the status
// rows at its bottom, 18 work rows that follow the cursor, the columns cut.
class SmallTerminalView : public ::testing::Test {
protected:
    static constexpr int Columns = 60;
    static constexpr int Rows = 20;

    void SetUp() override
    {
        HostVideoReset();
        winsize size{};
        size.ws_row = Rows;
        size.ws_col = Columns;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
        // Raw mode turns off the line discipline's output processing, which could otherwise change
        // line ends on their way to the master.
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        terminal.width = Columns;
        terminal.height = Rows;
        // Drains the master all the time, since a pty buffers only a limited amount and the view's
        // write would block once it is full. The read fails when the slave is closed, which ends
        // the thread.
        reader = std::thread([this] {
            char buffer[4096];
            for (;;) {
                const ssize_t got = read(master, buffer, sizeof buffer);
                if (got <= 0)
                    return;
                std::lock_guard<std::mutex> hold(lock);
                received.append(buffer, static_cast<size_t>(got));
                arrived.notify_all();
            }
        });
        TerminalViewStart(slave);
    }
    void TearDown() override
    {
        // The order matters: stopping still writes to the slave, closing the slave ends the
        // reader's loop, and the master may be closed only after the thread that reads it has
        // finished.
        TerminalViewStop();
        close(slave);
        reader.join();
        close(master);
    }

    // Feeds the terminal what the view wrote, once the pty has passed it all:
    // a mark written behind it has come through.
    void Take()
    {
        // The model would record this sequence as a fault, so it is cut off before the bytes are
        // fed.
        static const std::string Mark = "\x1b_taken\x1b\\";
        EXPECT_EQ(write(slave, Mark.data(), Mark.size()), static_cast<ssize_t>(Mark.size()));
        std::string bytes;
        {
            // Waiting releases the lock, so the reader can go on appending; the time limit turns a
            // lost mark into a failure instead of a hang.
            std::unique_lock<std::mutex> hold(lock);
            EXPECT_TRUE(arrived.wait_for(hold, std::chrono::seconds(30),
                                         [&] { return received.find(Mark) != std::string::npos; }));
            bytes.swap(received);
        }
        if (bytes.size() >= Mark.size() && bytes.compare(bytes.size() - Mark.size(), Mark.size(), Mark) == 0)
            bytes.resize(bytes.size() - Mark.size());
        terminal.glyphsWritten = 0;
        terminal.moves = 0;
        terminal.Feed(bytes);
        for (const std::string& fault : terminal.faults)
            ADD_FAILURE() << fault;
        terminal.faults.clear();
    }
    void Refresh()
    {
        TerminalViewRefresh();
        Take();
    }

    static void Cell(int column, int row, uint8_t ch)
    {
        VideoWriteCell(static_cast<uint16_t>((row - 1) * 80 + column - 1), static_cast<uint16_t>(0x07 << 8 | ch));
    }

    int master = -1;
    int slave = -1;
    std::thread reader;
    std::mutex lock;
    std::condition_variable arrived;
    std::string received;
    MiniTerminal terminal;
};

TEST_F(SmallTerminalView, ShowsTheStatusRowsAtItsBottomAndCutsTheColumnsAtItsEdge)
{
    // Of the 20 rows two are for the status, leaving PC rows 1 to 18 above them; the N on PC row
    // 19 is therefore not shown. The X in column 61 would be a fault if it were written.
    Cell(1, 1, 'T');
    Cell(60, 1, 'E');
    Cell(61, 1, 'X');
    Cell(1, 18, 'L');
    Cell(1, 19, 'N');
    Cell(1, 24, 'S');
    Cell(80, 25, 'Z');
    Cell(1, 25, 'B');
    Refresh();
    EXPECT_EQ(terminal.At(1, 1).glyph, U'T');
    EXPECT_EQ(terminal.At(60, 1).glyph, U'E');
    EXPECT_EQ(terminal.At(61, 1).glyph, U' ') << "past the edge: cut";
    EXPECT_EQ(terminal.At(1, 18).glyph, U'L') << "the last of 18 work rows";
    EXPECT_EQ(terminal.At(1, 19).glyph, U'S') << "PC row 24";
    EXPECT_EQ(terminal.At(1, 20).glyph, U'B') << "PC row 25";
}

TEST_F(SmallTerminalView, ShowsTheWorkRowsThatHoldTheCursorAndMovesOnlyWhenItLeavesThem)
{
    // Gives each work row its own letter, A for PC row 1 up to W for row 23, so the first column
    // tells which rows are in view.
    for (int row = 1; row <= 23; ++row)
        Cell(1, row, static_cast<uint8_t>('A' + row - 1));
    // With 18 work rows, row 22 as the last one makes row 5 the first: 22 - 18 + 1.
    VideoSetCursor(0, 21); // PC row 22
    Refresh();
    EXPECT_EQ(terminal.At(1, 1).glyph, U'E') << "PC rows 5 to 22";
    EXPECT_EQ(terminal.At(1, 18).glyph, U'V');
    EXPECT_EQ(terminal.row, 17);

    VideoSetCursor(0, 9); // PC row 10: in view
    Refresh();
    EXPECT_EQ(terminal.glyphsWritten, 0) << "nothing moved";
    EXPECT_EQ(terminal.row, 5);

    VideoSetCursor(0, 1); // PC row 2: above the view
    Refresh();
    EXPECT_EQ(terminal.At(1, 1).glyph, U'B');
    EXPECT_EQ(terminal.At(1, 18).glyph, U'S');
    EXPECT_EQ(terminal.row, 0);

    VideoSetCursor(0, 23); // the status rows do not move the view
    Refresh();
    EXPECT_EQ(terminal.At(1, 1).glyph, U'B');
    EXPECT_EQ(terminal.row, 18);
}

TEST_F(SmallTerminalView, ARedrawFollowsAResize)
{
    Cell(1, 24, 'S');
    Cell(70, 2, 'W');
    Refresh();
    EXPECT_EQ(terminal.At(1, 19).glyph, U'S');
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    // The pty is not the controlling terminal of the test, so the kernel sends it no signal for
    // the new size; it is raised by hand below.
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
    raise(SIGWINCH);
    terminal.width = 100;
    terminal.height = 30;
    // An update, not a full refresh: the view has to notice the resize and redraw by itself.
    TerminalViewUpdate();
    Take();
    EXPECT_EQ(terminal.At(1, 24).glyph, U'S') << "the PC screen at the top left";
    EXPECT_EQ(terminal.At(1, 19).glyph, U' ');
    EXPECT_EQ(terminal.At(70, 2).glyph, U'W');
}

// After each resize every terminal row shows the PC row that fits the new
// size: the terminal of 20 rows (PC rows 5 to 22, the cursor on 22) grows
// twice while still below 25 rows, shrinks, grows past 25 and goes back.
// As many work rows as now fit are shown, still holding the cursor's row,
// the status rows at the bottom; or the whole PC screen from 25 rows on.
TEST_F(SmallTerminalView, AResizeShowsEveryRowThatTheNewSizeHolds)
{
    struct Case {
        int rows;
        int firstWorkRow; // the PC row on the terminal's first row (0: the PC screen as it is)
    };
    // Each case starts from the size the last one left. At 22 rows, 20 work rows from PC row 5
    // would run past row 23, so the view starts at 4; at 16 rows, 14 work rows ending at the
    // cursor's row 22 start at 9.
    for (const Case& c : {Case{22, 4}, Case{24, 2}, Case{16, 9}, Case{30, 0}, Case{20, 5}}) {
        SCOPED_TRACE(testing::Message() << "to " << c.rows << " rows");
        for (int row = 1; row <= 23; ++row)
            Cell(1, row, static_cast<uint8_t>('A' + row - 1));
        Cell(1, 24, '1');
        Cell(1, 25, '2');
        VideoSetCursor(0, 21); // PC row 22
        // Brings the old size up to date first, so what changes after the resize is due to the
        // resize alone.
        Refresh();
        winsize size{};
        size.ws_row = static_cast<unsigned short>(c.rows);
        size.ws_col = Columns;
        ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
        raise(SIGWINCH);
        terminal.height = c.rows;
        TerminalViewUpdate();
        Take();
        const int workRows = c.firstWorkRow == 0 ? 23 : c.rows - 2;
        const int first = c.firstWorkRow == 0 ? 1 : c.firstWorkRow;
        // With first row 4, terminal row 1 must show 'A' + 3, the D of PC row 4.
        for (int row = 1; row <= workRows; ++row)
            EXPECT_EQ(terminal.At(1, row).glyph, static_cast<char32_t>('A' + first + row - 2)) << "terminal row " << row;
        const int statusRow = c.firstWorkRow == 0 ? 24 : c.rows - 1;
        EXPECT_EQ(terminal.At(1, statusRow).glyph, U'1');
        EXPECT_EQ(terminal.At(1, statusRow + 1).glyph, U'2');
    }
}

TEST_F(SmallTerminalView, EndsWithTheCursorInColumn1OfTheRowThatShowsPcRow24)
{
    Cell(1, 1, 'T');
    Refresh();
    TerminalViewStop();
    Take();
    // Row 18 counted from 0 is terminal row 19, the first status row here, so following text
    // starts below the work rows.
    EXPECT_EQ(terminal.row, 18);
    EXPECT_EQ(terminal.column, 0);
    EXPECT_TRUE(terminal.cursorVisible);
    EXPECT_EQ(terminal.At(1, 1).glyph, U'T');
}

} // namespace
