#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "base/string_helpers.h"
#include "platform/posix/life/test_hooks.h"
#include "platform/video.h"
#include "screen/ansi.h"
#include "screen/console.h"
#include "tests/support/case_names.h"
#include "tests/support/screen_cells.h"
#include "tests/support/short_strings.h"

namespace {

constexpr uint8_t Filler = '.';
constexpr uint8_t FillerAttr = 0x07;
constexpr uint8_t StatusFiller = 'S';
constexpr uint8_t StatusFillerAttr = 0x70;
constexpr int WorkRows = 23;

const std::string Esc = "\x1b";

// The work window filled with dots, the status rows with S in the status
// colour, so that any write outside the window shows.
void ResetScreen(int column, int row, uint8_t attribute)
{
    HostVideoReset();
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            const bool status = y > WorkRows;
            const uint8_t ch = status ? StatusFiller : Filler;
            const uint8_t attr = status ? StatusFillerAttr : FillerAttr;
            VideoWriteCell(static_cast<uint16_t>((y - 1) * 80 + x - 1), static_cast<uint16_t>(attr << 8 | ch));
        }
    ConsoleInit();
    ConsoleSetWindow(1, 1, 80, WorkRows);
    ConsoleMoveTo(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
    LocalAttr = attribute;
    EscBuffer.Clear();
    EscSavedColumn = 1;
    EscSavedRow = 1;
}

bool StatusRowsUntouched()
{
    for (int y = 24; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x)
            if (CharAt(x, y) != StatusFiller || AttrAt(x, y) != StatusFillerAttr)
                return false;
    return true;
}

struct CellExpectation {
    int column;
    int row;
    uint8_t ch;
    uint8_t attr;
};

struct AnsiCase {
    const char* name;
    std::vector<std::string> writes; // each one LocalWrite of at most 255 bytes
    int startColumn;
    int startRow;
    uint8_t startAttr;
    int endColumn;
    int endRow;
    uint8_t endAttr;
    std::vector<CellExpectation> cells;
};

void PrintTo(const AnsiCase& c, std::ostream* out) { *out << c.name; }

constexpr uint8_t Start = 0x1E; // yellow on blue, to tell a clear in LocalAttr from the filler

const std::vector<AnsiCase>& Cases()
{
    static const std::vector<AnsiCase> cases = {
        {"plain text in LocalAttr", {"Hi"}, 3, 4, Start, 5, 4, Start, {{3, 4, 'H', Start}, {4, 4, 'i', Start}, {5, 4, Filler, FillerAttr}}},
        {"NUL ignored", {std::string("a\0b", 3)}, 1, 1, Start, 3, 1, Start, {{1, 1, 'a', Start}, {2, 1, 'b', Start}}},
        {"CR and LF act as controls", {"ab\r\nc"}, 5, 2, Start, 2, 3, Start, {{5, 2, 'a', Start}, {1, 3, 'c', Start}}},
        {"ESC[2J clears the window", {Esc + "[2J"}, 10, 5, Start, 1, 1, Start, {{10, 5, ' ', Start}, {80, 23, ' ', Start}, {1, 1, ' ', Start}}},
        {"form feed clears the window", {"\f"}, 10, 5, Start, 1, 1, Start, {{10, 5, ' ', Start}, {80, 23, ' ', Start}}},
        {"ESC[J does nothing", {Esc + "[J"}, 10, 5, Start, 10, 5, Start, {{10, 5, Filler, FillerAttr}}},
        {"ESC[0J does nothing", {Esc + "[0J"}, 10, 5, Start, 10, 5, Start, {{10, 5, Filler, FillerAttr}, {1, 1, Filler, FillerAttr}}},
        {"ESC[1J does nothing", {Esc + "[1J"}, 10, 5, Start, 10, 5, Start, {{1, 1, Filler, FillerAttr}}},
        {"ESC[m is dropped", {Esc + "[m"}, 10, 5, Start, 10, 5, Start, {{10, 5, Filler, FillerAttr}}},
        {"ESC[0m gives plain", {Esc + "[0m"}, 10, 5, Start, 10, 5, 7, {}},
        {"ESC[1;;5m resets between bright and blink", {Esc + "[1;;5m"}, 1, 1, Start, 1, 1, 135, {}},
        {"ESC[1;m ends with the empty field's reset", {Esc + "[1;m"}, 1, 1, Start, 1, 1, 7, {}},
        {"foreground codes swap red and blue", {Esc + "[31m"}, 1, 1, 0x70, 1, 1, 0x74, {}},
        {"foreground 34 is PC blue", {Esc + "[34m"}, 1, 1, 0x8F, 1, 1, 0x89, {}},
        {"background 43 is PC brown, foreground kept", {Esc + "[43m"}, 1, 1, 0x8F, 1, 1, 0xEF, {}},
        {"background 46 is PC cyan", {Esc + "[46m"}, 1, 1, 0x07, 1, 1, 0x37, {}},
        {"bright, blink, colours together", {Esc + "[1;5;37;44m"}, 1, 1, 7, 1, 1, 0x9F, {}},
        {"a built colour sequence", {Esc + "[0;1;32;40m"}, 1, 1, 0xFF, 1, 1, 10, {}},
        {"unknown code skipped, later applied", {Esc + "[99;31m"}, 1, 1, 7, 1, 1, 4, {}},
        {"code taken modulo 65536", {Esc + "[65537m"}, 1, 1, 7, 1, 1, 0x0F, {}},
        {"codes 38 and 48 do nothing", {Esc + "[38;48m"}, 1, 1, Start, 1, 1, Start, {}},
        {"colour then text", {Esc + "[0;5;1;34;41mX"}, 1, 1, 7, 2, 1, 201, {{1, 1, 'X', 201}}},
        {"eight codes, more than are kept, all applied in order", {Esc + "[1;31;0;5;32;41;1;34m"}, 1, 1, 7, 1, 1, 201, {}},
        {"ESC[;5H shows 5 and H", {Esc + "[;5H"}, 3, 3, Start, 5, 3, Start, {{3, 3, '5', Start}, {4, 3, 'H', Start}}},
        {"ESC[;m shows m", {Esc + "[;m"}, 3, 3, Start, 4, 3, Start, {{3, 3, 'm', Start}}},
        {"ESC[5H to row 5 column 1", {Esc + "[5H"}, 30, 10, Start, 1, 5, Start, {}},
        {"ESC[5;10H", {Esc + "[5;10H"}, 30, 10, Start, 10, 5, Start, {}},
        {"ESC[5;10F", {Esc + "[5;10F"}, 30, 10, Start, 10, 5, Start, {}},
        {"ESC[5;10f is no move", {Esc + "[5;10f"}, 30, 10, Start, 30, 10, Start, {{30, 10, Filler, FillerAttr}}},
        {"ESC[5;H does not move", {Esc + "[5;H"}, 30, 10, Start, 30, 10, Start, {}},
        {"ESC[H home", {Esc + "[H"}, 30, 10, Start, 1, 1, Start, {}},
        {"ESC[F home", {Esc + "[F"}, 30, 10, Start, 1, 1, Start, {}},
        {"ESC[f dropped", {Esc + "[f"}, 30, 10, Start, 30, 10, Start, {{30, 10, Filler, FillerAttr}}},
        {"ESC[2;257H column modulo 256", {Esc + "[2;257H"}, 30, 10, Start, 1, 2, Start, {}},
        {"ESC[24H below the window ignored", {Esc + "[24H"}, 30, 10, Start, 30, 10, Start, {}},
        {"ESC[5;81H right of the window ignored", {Esc + "[5;81H"}, 30, 10, Start, 30, 10, Start, {}},
        {"ESC[0H ignored", {Esc + "[0H"}, 30, 10, Start, 30, 10, Start, {}},
        {"later fields of H ignored", {Esc + "[3;4;5H"}, 30, 10, Start, 4, 3, Start, {}},
        {"ESC[A on row 1 stays", {Esc + "[A"}, 7, 1, Start, 7, 1, Start, {}},
        {"ESC[A", {Esc + "[A"}, 7, 9, Start, 7, 8, Start, {}},
        {"ESC[B on row 23 stays", {Esc + "[B"}, 7, 23, Start, 7, 23, Start, {}},
        {"ESC[99B from row 1 stays", {Esc + "[99B"}, 7, 1, Start, 7, 1, Start, {}},
        {"ESC[3A", {Esc + "[3A"}, 7, 9, Start, 7, 6, Start, {}},
        {"ESC[0A moves nothing", {Esc + "[0A"}, 7, 9, Start, 7, 9, Start, {}},
        {"ESC[260A wraps into the window by its low 8 bits", {Esc + "[260A"}, 7, 5, Start, 7, 1, Start, {}},
        {"ESC[C and ESC[D", {Esc + "[C" + Esc + "[C" + Esc + "[D"}, 7, 9, Start, 8, 9, Start, {}},
        {"ESC[D in column 1 stays", {Esc + "[D"}, 1, 9, Start, 1, 9, Start, {}},
        {"ESC[C in column 80 stays", {Esc + "[C"}, 80, 9, Start, 80, 9, Start, {}},
        {"ESC[10C", {Esc + "[10C"}, 7, 9, Start, 17, 9, Start, {}},
        {"ESC[6D", {Esc + "[6D"}, 7, 9, Start, 1, 9, Start, {}},
        {"ESC[7D past column 1 stays", {Esc + "[7D"}, 7, 9, Start, 7, 9, Start, {}},
        {"later fields of A ignored", {Esc + "[2;5A"}, 7, 9, Start, 7, 7, Start, {}},
        {"ESC[K clears to the end of the row",
         {Esc + "[K"},
         70, 4, Start, 70, 4, Start,
         {{69, 4, Filler, FillerAttr}, {70, 4, ' ', Start}, {80, 4, ' ', Start}, {1, 5, Filler, FillerAttr}}},
        {"ESC[0K does nothing", {Esc + "[0K"}, 70, 4, Start, 70, 4, Start, {{70, 4, Filler, FillerAttr}}},
        {"ESC[u before ESC[s goes home", {Esc + "[u"}, 70, 4, Start, 1, 1, Start, {}},
        {"ESC[s and ESC[u", {Esc + "[s" + Esc + "[10;20H" + Esc + "[u"}, 70, 4, Start, 70, 4, Start, {}},
        {"ESC[5s and ESC[5u do nothing", {Esc + "[5s" + Esc + "[10;20H" + Esc + "[5u"}, 70, 4, Start, 20, 10, Start, {}},
        {"ESC x shows the ESC glyph and x", {Esc + "x"}, 5, 5, Start, 7, 5, Start, {{5, 5, 27, Start}, {6, 5, 'x', Start}}},
        {"ESC ESC [K shows one ESC glyph then clears",
         {Esc + Esc + "[K"},
         5, 5, Start, 6, 5, Start,
         {{5, 5, 27, Start}, {6, 5, ' ', Start}, {80, 5, ' ', Start}}},
        {"ESC then NUL shows both glyphs", {Esc + std::string(1, '\0')}, 5, 5, Start, 7, 5, Start, {{5, 5, 27, Start}, {6, 5, 0, Start}}},
        {"ESC then TAB shows the TAB glyph", {Esc + "\t"}, 5, 5, Start, 7, 5, Start, {{6, 5, 9, Start}}},
        {"ESC then FF shows the FF glyph", {Esc + "\f"}, 5, 5, Start, 7, 5, Start, {{6, 5, 12, Start}, {1, 1, Filler, FillerAttr}}},
        {"ESC then DEL shows the DEL glyph", {Esc + "\x7f"}, 5, 5, Start, 7, 5, Start, {{6, 5, 127, Start}}},
        {"ESC then BS moves left without blanking", {Esc + "\b"}, 5, 5, Start, 5, 5, Start, {{5, 5, 27, Start}}},
        {"TAB in column 1", {"\t"}, 1, 2, Start, 9, 2, Start, {{1, 2, ' ', Start}, {8, 2, ' ', Start}, {9, 2, Filler, FillerAttr}}},
        {"TAB in column 8", {"\t"}, 8, 2, Start, 9, 2, Start, {{7, 2, Filler, FillerAttr}, {8, 2, ' ', Start}}},
        {"TAB in column 9", {"\t"}, 9, 2, Start, 17, 2, Start, {{16, 2, ' ', Start}}},
        {"TAB in column 75 wraps", {"\t"}, 75, 2, Start, 1, 3, Start, {{74, 2, Filler, FillerAttr}, {75, 2, ' ', Start}, {80, 2, ' ', Start}, {1, 3, Filler, FillerAttr}}},
        {"TAB on the bottom row scrolls",
         {"\t"},
         73, 23, Start, 1, 23, Start,
         {{73, 22, ' ', Start}, {80, 22, ' ', Start}, {1, 23, ' ', Start}, {80, 23, ' ', Start}}},
        {"BS in column 1 does nothing", {"\b"}, 1, 2, Start, 1, 2, Start, {{1, 2, Filler, FillerAttr}}},
        {"BS in column 10 blanks column 9", {"\b"}, 10, 2, Start, 9, 2, Start, {{9, 2, ' ', Start}, {10, 2, Filler, FillerAttr}}},
        {"DEL in column 10 blanks column 9", {"\x7f"}, 10, 2, Start, 9, 2, Start, {{9, 2, ' ', Start}}},
        {"DEL in column 1 does nothing", {"\x7f"}, 1, 2, Start, 1, 2, Start, {{1, 2, Filler, FillerAttr}}},
        {"text past column 80 wraps", {"ab"}, 80, 2, Start, 2, 3, Start, {{80, 2, 'a', Start}, {1, 3, 'b', Start}}},
        {"LF on row 23 scrolls the work window only",
         {"Z\n"},
         1, 23, Start, 2, 23, Start,
         {{1, 22, 'Z', Start}, {2, 23, ' ', Start}, {80, 23, ' ', Start}}},
        {"ESC at the end of one write, [2J in the next", {Esc, "[2J"}, 10, 5, Start, 1, 1, Start, {{10, 5, ' ', Start}}},
        {"sequence split in three", {Esc + "[", "1", "2;4", "0H"}, 10, 5, Start, 40, 12, Start, {}},
        {"colour split after the separator", {Esc + "[0;", "1;3", "2m", "A"}, 10, 5, Start, 11, 5, 10, {{10, 5, 'A', 10}}},
        {"ESC ESC split", {Esc, Esc, "[K"}, 5, 5, Start, 6, 5, Start, {{5, 5, 27, Start}, {6, 5, ' ', Start}}},
        {"253 digits kept of 300",
         {Esc + "[" + std::string(250, '0'), "005" + std::string(47, '9') + "H"},
         30, 10, Start, 1, 5, Start, {}},
        {"separator past the limit is dropped",
         {Esc + "[" + std::string(252, '0'), "5;10H"},
         30, 10, Start, 1, 5, Start, {}},
        {"300 digits across writes", {Esc + "[" + std::string(150, '0'), std::string(100, '0') + "007", std::string(47, '1') + "A"}, 30, 10, Start, 30, 3, Start, {}},
    };
    return cases;
}

class AnsiTable : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiTable, EndsAsTheTableSays)
{
    const AnsiCase& c = GetParam();
    ResetScreen(c.startColumn, c.startRow, c.startAttr);
    for (const std::string& write : c.writes) {
        ASSERT_LE(write.size(), StringCapacity);
        LocalWrite(AsString(write));
    }
    EXPECT_EQ(ConsoleColumn(), c.endColumn);
    EXPECT_EQ(ConsoleRow(), c.endRow);
    EXPECT_EQ(LocalAttr, c.endAttr);
    EXPECT_EQ(EscBuffer.length, 0) << "the sequence should have ended";
    for (const CellExpectation& cell : c.cells) {
        EXPECT_EQ(CharAt(cell.column, cell.row), cell.ch) << "column " << cell.column << " row " << cell.row;
        EXPECT_EQ(AttrAt(cell.column, cell.row), cell.attr) << "column " << cell.column << " row " << cell.row;
    }
    EXPECT_TRUE(StatusRowsUntouched());
}

// Numbered, as two cases may share a description.
std::string CaseName(const ::testing::TestParamInfo<AnsiCase>& info)
{
    return std::to_string(info.index) + "_" + NameOfCase(info);
}

INSTANTIATE_TEST_SUITE_P(Interpreter, AnsiTable, ::testing::ValuesIn(Cases()), CaseName);

struct Snapshot {
    std::vector<uint16_t> cells;
    int column;
    int row;
    uint8_t attr;
    std::string escBuffer;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take()
{
    const VideoState& video = VideoMemoryState();
    return {std::vector<uint16_t>(video.cells, video.cells + 80 * 25), ConsoleColumn(), ConsoleRow(), LocalAttr,
            AsStd(EscBuffer)};
}

TEST(AnsiInterpreter, GivesTheSameResultWhereverTheInputIsSplit)
{
    const std::string input = "ab" + Esc + "[1;33;44mC" + Esc + "[3;70H\tx\b" + Esc + "[s" + Esc + "y" + Esc + Esc +
                              "[2A" + Esc + "[K" + Esc + "[u" + Esc + "[0m" + Esc + "[;" + "\x7f" + Esc + "[12";
    ResetScreen(1, 1, 7);
    LocalWrite(AsString(input));
    const Snapshot whole = Take();
    for (size_t cut = 0; cut <= input.size(); ++cut)
        for (size_t second = cut; second <= input.size(); second += 3) {
            ResetScreen(1, 1, 7);
            LocalWrite(AsString(input.substr(0, cut)));
            LocalWrite(AsString(input.substr(cut, second - cut)));
            LocalWrite(AsString(input.substr(second)));
            ASSERT_EQ(Take(), whole) << "cuts at " << cut << " and " << second;
        }
}

TEST(AnsiInterpreter, KeepsAnOpenSequenceInEscBufferBetweenWrites)
{
    ResetScreen(1, 1, 7);
    LocalWrite(AsString(Esc));
    EXPECT_EQ(EscBuffer.length, 1);
    LocalWrite(AsString("["));
    EXPECT_EQ(EscBuffer.length, 2);
    LocalWrite(AsString("12;3"));
    EXPECT_EQ(AsStd(EscBuffer), Esc + "[12;3");
    LocalWrite(AsString("H"));
    EXPECT_EQ(EscBuffer.length, 0);
    EXPECT_EQ(ConsoleColumn(), 3);
    EXPECT_EQ(ConsoleRow(), 12);
}

TEST(AnsiInterpreter, CapsEscBufferAt255Bytes)
{
    ResetScreen(1, 1, 7);
    LocalWrite(AsString(Esc + "[" + std::string(200, '1')));
    LocalWrite(AsString(std::string(200, ';')));
    EXPECT_EQ(EscBuffer.length, 255);
    EXPECT_EQ(EscBuffer.chars[254], ';');
    EXPECT_EQ(EscBuffer.chars[201], '1');
    EXPECT_EQ(EscBuffer.chars[202], ';');
}

TEST(AnsiInterpreter, ShowsAName255CharactersLongWithoutLeavingTheWindow)
{
    ResetScreen(1, 23, 7);
    std::string name;
    for (int i = 0; i < 255; ++i)
        name.push_back(static_cast<char>(32 + i % 95));
    LocalWrite(AsString(name));
    EXPECT_EQ(ConsoleRow(), 23);
    EXPECT_EQ(ConsoleColumn(), 255 % 80 + 1);
    EXPECT_EQ(CharAt(1, 20), ' ');
    EXPECT_EQ(CharAt(1, 23), static_cast<uint8_t>(32 + 240 % 95));
    EXPECT_TRUE(StatusRowsUntouched());
}

TEST(AnsiInterpreter, ShowsEveryOtherByteAsItsGlyph)
{
    for (int ch = 0; ch < 256; ++ch) {
        if (ch == 0 || ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 12 || ch == 13 || ch == 27 || ch == 127)
            continue;
        ResetScreen(40, 10, 0x4E);
        LocalAnsiChar(static_cast<uint8_t>(ch));
        EXPECT_EQ(CharAt(40, 10), ch);
        EXPECT_EQ(AttrAt(40, 10), 0x4E);
        EXPECT_EQ(ConsoleColumn(), 41);
    }
}

TEST(AnsiInterpreter, ScrollsANarrowWindowWithinItsColumns)
{
    ResetScreen(1, 1, 7);
    ConsoleSetWindow(11, 3, 20, 6);
    LocalWrite(AsString("row1\r\nrow2\r\nrow3\r\nrow4\r\nrow5"));
    EXPECT_EQ(CharAt(11, 3), 'r');
    EXPECT_EQ(CharAt(14, 3), '2');
    EXPECT_EQ(CharAt(14, 6), '5');
    EXPECT_EQ(CharAt(10, 3), Filler);
    EXPECT_EQ(CharAt(21, 3), Filler);
    EXPECT_EQ(CharAt(11, 2), Filler);
    EXPECT_EQ(CharAt(11, 7), Filler);
    EXPECT_EQ(CellAt(20, 6), 0x0720);
    EXPECT_TRUE(StatusRowsUntouched());
}

TEST(TakeNumber, TakesLeadingDigitsModulo65536)
{
    String text = AsString("65537;2H");
    EXPECT_EQ(TakeNumber(text), 1);
    EXPECT_TRUE(text.Equals(";2H"));
}

TEST(TakeNumber, GivesZeroAndLeavesTextWithoutDigits)
{
    String text = AsString(";7m");
    EXPECT_EQ(TakeNumber(text), 0);
    EXPECT_TRUE(text.Equals(";7m"));
    String empty;
    EXPECT_EQ(TakeNumber(empty), 0);
    EXPECT_TRUE(empty.Empty());
}

} // namespace
