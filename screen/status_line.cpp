/*
 * Draws one of two status pages below the work window and keeps the call clock. DrawStatusLine
 * saves the cursor position and colour, switches the console to the status window for the page,
 * then returns to the work window and restores them. Page positions therefore count from the
 * status window, where row 1 is screen row 24. The cursor is hidden during drawing, and its shape
 * is read from the console just once.
 */
#include "screen/status_line.h"

#include "base/door_info.h"
#include "base/string_helpers.h"
#include "platform/clock.h"
#include "screen/console.h"

constinit int16_t SavedCursorShape = -1;

namespace {

constexpr int16_t ShapeNotRead = -1;
constexpr int32_t SecondsPerMinute = 60;
constexpr int32_t SecondsPerHour = 3600;
constexpr int32_t SecondsPerDay = 86400;
constexpr uint8_t FigureWidth = 3;

constexpr uint8_t ScreenLeft = 1;
constexpr uint8_t WorkTop = 1;

constexpr uint8_t TopRow = 1;
constexpr uint8_t BottomRow = 2;
constexpr int16_t TitleCentre = 40;
constexpr int16_t RateCentre = 55;

// A later read could return the hidden shape, and RestoreCursor would then leave the cursor
// invisible.
void ReadShapeOnce()
{
    if (SavedCursorShape == ShapeNotRead)
        SavedCursorShape = static_cast<int16_t>(ConsoleGetCursorShape());
}

int32_t SecondsSinceMidnight(int32_t hour, int32_t minute, int32_t second)
{
    return hour * SecondsPerHour + minute * SecondsPerMinute + second;
}

// A centred item starts at the centre less half its length; a start left
// of column 1 is ignored by the console.
void MoveToCentred(int16_t centre, uint8_t length, uint8_t row)
{
    // "(LOCAL)" has 7 characters, so around centre 55 it starts at 55 - 3 = 52.
    const int16_t column = static_cast<int16_t>(centre - length / 2);
    ConsoleMoveTo(static_cast<uint8_t>(column), row);
}

constexpr uint8_t NameColumn = 2;
constexpr uint8_t TimeColumn = 66;
constexpr uint8_t SecurityColumn = 2;
constexpr uint8_t HelpColumn = 33;

// The title is written after the name and covers it where they overlap.
void DrawCallerPage()
{
    ConsoleMoveTo(NameColumn, TopRow);
    ConsoleWrite(DoorInfo.FullName);
    ConsoleWrite(" ");

    MoveToCentred(TitleCentre, DoorInfo.StatusTitle.length, TopRow);
    ConsoleWrite(DoorInfo.StatusTitle);

    ConsoleMoveTo(TimeColumn, TopRow);
    ConsoleWrite("Time On  : ");
    ConsoleWriteNumber(MinutesOnline(), FigureWidth);

    ConsoleMoveTo(SecurityColumn, BottomRow);
    ConsoleWrite("Security Level: ");
    ConsoleWriteNumber(DoorInfo.SecurityLevel, 0);

    ConsoleMoveTo(HelpColumn, BottomRow);
    ConsoleWrite("[HOME] For Help");

    String rate;
    if (DoorInfo.BaudRate != 0) {
        rate.Append('(');
        AppendDecimal(rate, DoorInfo.BaudRate);
        rate.Append(')');
    } else {
        rate.Append("(LOCAL)");
    }
    MoveToCentred(RateCentre, rate.length, BottomRow);
    ConsoleWrite(rate);

    ConsoleMoveTo(TimeColumn, BottomRow);
    ConsoleWrite("Time Left :");
    // The fixed width wipes old digits when the row is not cleared: 9 after 10 is drawn with
    // leading blanks. The label fills columns 66 to 76 and a figure of up to three characters ends
    // at 79, short of the last cell, where output would wrap and scroll.
    ConsoleWriteNumber(int32_t{DoorInfo.MinutesLeft} - MinutesOnline(), FigureWidth);
}

struct KeyCaption {
    uint8_t column;
    uint8_t row;
    const char* text;
};

// Captions only: the door has no handlers for these keys.
constexpr KeyCaption KeyPage[] = {
    {2, TopRow, "[F6] Take 5 Minutes"},
    {30, TopRow, "[ALT]+[D] Drop To DOS"},
    {65, TopRow, "[F9] Quit Door"},
    {2, BottomRow, "[F7] Give 5 Minutes"},
    {30, BottomRow, "[F10] Chat Mode"},
};

void DrawKeyPage()
{
    for (const KeyCaption& caption : KeyPage) {
        ConsoleMoveTo(caption.column, caption.row);
        ConsoleWrite(caption.text);
    }
}

} // namespace

void HideCursor()
{
    ReadShapeOnce();
    ConsoleSetCursorShape(CursorHiddenShape);
}

void RestoreCursor()
{
    ReadShapeOnce();
    ConsoleSetCursorShape(static_cast<uint16_t>(SavedCursorShape));
}

int16_t MinutesOnline()
{
    const TimeOfDay now = ReadTimeOfDay();
    const StartTimeOfDay& started = DoorInfo.StartTime;
    const int32_t start = SecondsSinceMidnight(started.Hour, started.Minute, started.Second);
    const int32_t current = SecondsSinceMidnight(now.hour, now.minute, now.second);
    // A clock reading below the start means midnight has passed. From 23:50:00 (85800) to 00:10:00
    // (600) is 600 + 86400 - 85800 = 1200 seconds, or 20 minutes. Whole days are not counted, so
    // the result stays below 1440.
    const int32_t elapsed = current >= start ? current - start : current + SecondsPerDay - start;
    return static_cast<int16_t>(elapsed / SecondsPerMinute);
}

void DrawStatusLine(bool clear)
{
    if (!DoorInfo.StatusEnabled)
        return;
    HideCursor();
    // Positions are relative to the window, so they must be read before the switch and used only
    // after the work window is back.
    const uint8_t column = ConsoleColumn();
    const uint8_t row = ConsoleRow();
    const uint8_t attribute = LocalAttr;

    ConsoleSetWindow(ScreenLeft, StatusTop, ScreenColumns, StatusBottom);
    LocalAttr = StatusAttr;
    if (clear)
        ConsoleClearWindow();
    if (DoorInfo.StatusPage == 0)
        DrawCallerPage();
    else
        DrawKeyPage();

    // The work window is set by constants, not saved, so callers must not expect another window to
    // survive this call.
    ConsoleSetWindow(ScreenLeft, WorkTop, ScreenColumns, WorkWindowBottom);
    ConsoleMoveTo(column, row);
    LocalAttr = attribute;
    // This shows the cursor even if the caller had hidden it; such a caller must hide it again.
    RestoreCursor();
}
