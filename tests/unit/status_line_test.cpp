/*
 * Draws the two-row status line into a hosted screen and compares the cells of rows 24 and 25 with
 * the expected text and colours. The fixture resets the screen, the door record and the clock, so
 * a test sets only the fields it varies, then calls the drawing code and reads the screen back.
 * The later tests cover what must survive a draw (window, cursor, colour), how the cursor shape is
 * remembered, and the minute count behind the time figures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/door_info.h"
#include "platform/posix/life/test_hooks.h"
#include "platform/video.h"
#include "screen/console.h"
#include "screen/status_line.h"
#include "tests/support/screen_cells.h"
#include "tests/support/short_strings.h"

namespace {

constexpr uint8_t Status = 112;
constexpr uint16_t StartShape = 0x0607;

// An 80-column row of blanks with texts placed at 1-based columns.
std::string Layout(const std::vector<std::pair<int, std::string>>& items)
{
    std::string row(80, ' ');
    // The replaced span is as long as the text, so the row stays 80 characters if the text ends by
    // column 80; a longer one would lengthen the row and fail every comparison. Columns start at
    // 1, since column 0 would wrap to a huge offset and throw.
    for (const auto& [column, text] : items)
        row.replace(static_cast<size_t>(column - 1), text.size(), text);
    return row;
}

class StatusLine : public ::testing::Test {
protected:
    // The door record, colour and saved shape are globals that outlive a test, so each is set
    // again here. The work window ends at row 23, leaving rows 24 and 25 to the status line.
    void SetUp() override
    {
        HostVideoReset();
        ConsoleInit();
        ConsoleSetWindow(1, 1, 80, 23);
        LocalAttr = 7;
        DoorInfo = DoorInfoRecord{};
        DoorInfo.FullName = AsString("JOHN SMITH");
        DoorInfo.StartTime = {10, 0, 0};
        // -1 means no shape has been read yet; the cursor tests rely on starting from it.
        SavedCursorShape = -1;
        Now(10, 0, 0);
    }
    void TearDown() override { HostClearTimeOfDayOverride(); }

    static void Now(int hour, int minute, int second)
    {
        HostSetTimeOfDayOverride(static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), static_cast<uint8_t>(second));
    }

    static void FillStatusRows(uint8_t ch, uint8_t attr)
    {
        // Cell indexes start at 0: 23 * 80 = 1840 is column 1 of row 24, and 2000 is just past row
        // 25.
        for (uint16_t i = 23 * 80; i < 25 * 80; ++i)
            VideoWriteCell(i, static_cast<uint16_t>(attr << 8 | ch));
    }

    static void ExpectStatusRow(int row, const std::string& expected)
    {
        EXPECT_EQ(RowText(row), expected) << "screen row " << row;
        // Blank cells are checked too, so a cleared row must carry the status colour across its
        // full width.
        for (int column = 1; column <= 80; ++column)
            EXPECT_EQ(AttrAt(column, row), Status) << "column " << column << " row " << row;
    }
};

TEST_F(StatusLine, DrawsTheCallerPageOfALocalCall)
{
    DoorInfo.SecurityLevel = 10;
    // 5 minutes 30 seconds count as 5 whole minutes, which leaves 60 - 5 = 55.
    Now(10, 5, 30);
    DrawStatusLine(true);
    ExpectStatusRow(24, Layout({{2, "JOHN SMITH "}, {66, "Time On  :   5"}}));
    ExpectStatusRow(25, Layout({{2, "Security Level: 10"}, {33, "[HOME] For Help"}, {52, "(LOCAL)"}, {66, "Time Left : 55"}}));
}

struct CentredCase {
    int32_t baudRate;
    const char* title;
    std::string row24;
    std::string row25;
};

TEST_F(StatusLine, CentresTheTitleAndTheRate)
{
    // The title starts at 40 minus half its length, rounded down: 10 characters give 35, 3 give
    // 39. The bracketed rate does the same around 55: 6 characters give 52, 8 give 51, 5 give 53.
    const std::vector<CentredCase> cases = {
        {2400, "", Layout({{2, "JOHN SMITH "}, {66, "Time On  :   0"}}),
         Layout({{2, "Security Level: 0"}, {33, "[HOME] For Help"}, {52, "(2400)"}, {66, "Time Left : 60"}})},
        {115200, "SYSOP CHAT", Layout({{2, "JOHN SMITH "}, {35, "SYSOP CHAT"}, {66, "Time On  :   0"}}),
         Layout({{2, "Security Level: 0"}, {33, "[HOME] For Help"}, {51, "(115200)"}, {66, "Time Left : 60"}})},
        {300, "ODD", Layout({{2, "JOHN SMITH "}, {39, "ODD"}, {66, "Time On  :   0"}}),
         Layout({{2, "Security Level: 0"}, {33, "[HOME] For Help"}, {53, "(300)"}, {66, "Time Left : 60"}})},
    };
    for (const CentredCase& c : cases) {
        SCOPED_TRACE(c.baudRate);
        DoorInfo.BaudRate = c.baudRate;
        DoorInfo.StatusTitle = AsString(c.title);
        DrawStatusLine(true);
        ExpectStatusRow(24, c.row24);
        ExpectStatusRow(25, c.row25);
    }
}

TEST_F(StatusLine, WritesATitleTooLongToCentreWhereTheNameEnded)
{
    // Half of 80 taken from 40 gives column 0, which is off the row, so the title follows the name
    // instead. From column 13, 68 characters fill row 24 and 12 spill into row 25.
    DoorInfo.StatusTitle = AsString(std::string(80, 'T'));
    DrawStatusLine(true);
    // The title runs from column 13 over the rest of row 24 and on into row 25,
    // which the later items overwrite in place.
    EXPECT_EQ(RowText(24).substr(0, 12), " JOHN SMITH ");
    EXPECT_EQ(RowText(24).substr(12, 53), std::string(53, 'T'));
    EXPECT_EQ(RowText(24).substr(65), "Time On  :   0T");
    EXPECT_EQ(RowText(25).substr(0, 12), "TSecurity Le");
}

TEST_F(StatusLine, ShowsANegativeTimeLeft)
{
    DoorInfo.MinutesLeft = 0;
    Now(10, 5, 0);
    DrawStatusLine(true);
    EXPECT_EQ(RowText(25).substr(65), "Time Left : -5 ");
}

TEST_F(StatusLine, DrawsTheKeyPage)
{
    DoorInfo.StatusPage = 1;
    DrawStatusLine(true);
    ExpectStatusRow(24, Layout({{2, "[F6] Take 5 Minutes"}, {30, "[ALT]+[D] Drop To DOS"}, {65, "[F9] Quit Door"}}));
    ExpectStatusRow(25, Layout({{2, "[F7] Give 5 Minutes"}, {30, "[F10] Chat Mode"}}));
}

TEST_F(StatusLine, WithoutClearOverwritesOnlyWhatItWrites)
{
    FillStatusRows('x', 0x4F);
    DrawStatusLine(false);
    EXPECT_EQ(CharAt(1, 24), 'x');
    EXPECT_EQ(AttrAt(1, 24), 0x4F);
    EXPECT_EQ(RowText(24).substr(1, 11), "JOHN SMITH ");
    // The name is written with a trailing blank, so column 12 takes the status colour while column
    // 13 keeps the old cell.
    EXPECT_EQ(AttrAt(12, 24), Status);
    EXPECT_EQ(CharAt(13, 24), 'x');
    EXPECT_EQ(AttrAt(13, 24), 0x4F);
    EXPECT_EQ(RowText(25).substr(65, 14), "Time Left : 60");
    EXPECT_EQ(CharAt(80, 25), 'x');
}

TEST_F(StatusLine, ScrollsTheStatusRowsWhenAFigureReachesColumn80)
{
    // Less the 59 minutes online these give 1000 and -100, four characters each. Starting at
    // column 77 they fill column 80 of the last row, which scrolls row 25 up to row 24.
    for (int16_t minutesLeft : {1059, -41}) {
        SCOPED_TRACE(minutesLeft);
        DoorInfo.MinutesLeft = minutesLeft;
        Now(10, 59, 0);
        ConsoleMoveTo(10, 5);
        VideoWriteCell(22 * 80, 0x1741);
        DrawStatusLine(true);
        const std::string figure = std::to_string(minutesLeft - 59);
        ExpectStatusRow(24, Layout({{2, "Security Level: 0"}, {33, "[HOME] For Help"}, {52, "(LOCAL)"}, {66, "Time Left :" + figure}}));
        ExpectStatusRow(25, std::string(80, ' '));
        EXPECT_EQ(CellAt(1, 23), 0x1741) << "the work window does not scroll";
        EXPECT_EQ(ConsoleColumn(), 10);
        EXPECT_EQ(ConsoleRow(), 5);
    }
}

TEST_F(StatusLine, PutsWindowCursorAndColourBack)
{
    ConsoleMoveTo(10, 5);
    LocalAttr = 0x9E;
    DrawStatusLine(true);
    EXPECT_EQ(ConsoleColumn(), 10);
    EXPECT_EQ(ConsoleRow(), 5);
    EXPECT_EQ(LocalAttr, 0x9E);
    EXPECT_EQ(VideoMemoryState().cursorShape, StartShape);
    EXPECT_EQ(SavedCursorShape, StartShape);
    // A move outside the window is ignored, so an unchanged row proves that the window ending at
    // row 23 is back.
    ConsoleMoveTo(1, 24);
    EXPECT_EQ(ConsoleRow(), 5) << "row 24 lies outside the work window";
    ConsoleMoveTo(80, 23);
    EXPECT_EQ(ConsoleRow(), 23);
    EXPECT_EQ(VideoMemoryState().cursorRow, 22);
}

TEST_F(StatusLine, DoesNothingWhenDisabled)
{
    DoorInfo.StatusEnabled = false;
    FillStatusRows('x', 0x4F);
    ConsoleSetWindow(5, 5, 20, 20);
    ConsoleMoveTo(3, 4);
    LocalAttr = 0x21;
    DrawStatusLine(true);
    EXPECT_EQ(RowText(24), std::string(80, 'x'));
    EXPECT_EQ(AttrAt(40, 25), 0x4F);
    EXPECT_EQ(ConsoleColumn(), 3);
    EXPECT_EQ(ConsoleRow(), 4);
    EXPECT_EQ(LocalAttr, 0x21);
    EXPECT_EQ(SavedCursorShape, -1);
    EXPECT_EQ(VideoMemoryState().cursorShape, StartShape);
    // The window is 16 columns wide; had the draw switched to a full-width one, this move would
    // succeed.
    ConsoleMoveTo(17, 4);
    EXPECT_EQ(ConsoleColumn(), 3) << "column 17 lies outside the small window, which is still active";
}

TEST_F(StatusLine, ReadsTheCursorShapeOnlyOnce)
{
    VideoSetCursorShape(0x0D0E);
    HideCursor();
    EXPECT_EQ(VideoMemoryState().cursorShape, CursorHiddenShape);
    EXPECT_EQ(SavedCursorShape, 0x0D0E);
    // The second hide must not save this shape, or the restore would bring back the wrong one.
    VideoSetCursorShape(0x0102);
    HideCursor();
    RestoreCursor();
    EXPECT_EQ(VideoMemoryState().cursorShape, 0x0D0E);
}

TEST_F(StatusLine, RestoreCursorFirstReadsTheShape)
{
    VideoSetCursorShape(0x0B0C);
    RestoreCursor();
    EXPECT_EQ(SavedCursorShape, 0x0B0C);
    EXPECT_EQ(VideoMemoryState().cursorShape, 0x0B0C);
}

struct ClockCase {
    StartTimeOfDay start;
    int hour, minute, second;
    int16_t minutes;
};

TEST_F(StatusLine, CountsWholeMinutesAcrossMidnight)
{
    // Seconds are subtracted before dividing, wrapping at midnight: 23:59:30 to 0:00:29 is 59
    // seconds, so 0 minutes. A clock one second behind the start reads as 86399 seconds, or 1439
    // minutes.
    const std::vector<ClockCase> cases = {
        {{23, 59, 30}, 0, 0, 29, 0},  {{23, 59, 30}, 0, 0, 30, 1}, {{10, 0, 0}, 10, 0, 0, 0},
        {{10, 0, 0}, 10, 0, 59, 0},   {{10, 0, 0}, 10, 1, 0, 1},   {{10, 0, 0}, 12, 34, 56, 154},
        {{0, 0, 1}, 0, 0, 0, 1439},   {{12, 0, 0}, 11, 0, 0, 1380},
    };
    for (const ClockCase& c : cases) {
        DoorInfo.StartTime = c.start;
        Now(c.hour, c.minute, c.second);
        EXPECT_EQ(MinutesOnline(), c.minutes) << c.start.Hour << ":" << c.start.Minute << ":" << c.start.Second << " to "
                                              << c.hour << ":" << c.minute << ":" << c.second;
    }
}

TEST_F(StatusLine, ShowsTheCallClockAfterMidnight)
{
    DoorInfo.StartTime = {23, 50, 0};
    Now(0, 2, 0);
    DrawStatusLine(true);
    EXPECT_EQ(RowText(24).substr(65, 14), "Time On  :  12");
    EXPECT_EQ(RowText(25).substr(65, 14), "Time Left : 48");
}

} // namespace
