#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "platform/virtual_pc/life/program.h"
#include "platform/posix/terminal/local_keyboard.h"
#include "platform/posix/life/test_hooks.h"
#include "platform/keyboard.h"
#include "runtime/program_end.h"
#include "screen/ansi.h"
#include "screen/console.h"
#include "tests/support/program_end_trap.h"
#include "tests/support/screen_cells.h"

namespace {


class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostVideoReset();
        ConsoleInit();
        TrapProgramEnds();
    }
    void TearDown() override
    {
        ReleaseProgramEnds();
        ShutdownHook = nullptr;
        KeyboardUse(-1, false);
    }

    void Keys(const std::string& typed)
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        close(fds[1]);
        keyboardPipe = fds[0];
        KeyboardUse(keyboardPipe, false);
    }

    int keyboardPipe = -1;
};

TEST_F(Console, StartsWithTheAttributeUnderTheCursorInTheWholeScreen)
{
    EXPECT_EQ(LocalAttr, 7);
    EXPECT_EQ(ConsoleColumn(), 1);
    EXPECT_EQ(ConsoleRow(), 1);
    ConsoleMoveTo(80, 25);
    EXPECT_EQ(ConsoleColumn(), 80);
    EXPECT_EQ(ConsoleRow(), 25);
}

TEST_F(Console, WrapsPastTheLastColumnAndScrollsTheWindowOnly)
{
    for (int row = 1; row <= 25; ++row) {
        ConsoleMoveTo(1, static_cast<uint8_t>(row));
        ConsolePutChar(static_cast<uint8_t>('A' + row - 1));
    }
    ConsoleSetWindow(1, 1, 80, 23);
    LocalAttr = 0x1E;
    ConsoleMoveTo(80, 23);
    ConsolePutChar('z'); // last cell of the window: wrap, and scroll from the bottom row
    EXPECT_EQ(ConsoleColumn(), 1);
    EXPECT_EQ(ConsoleRow(), 23);
    EXPECT_EQ(TrimmedRowText(1), "B");
    EXPECT_EQ(TrimmedRowText(22), std::string("W") + std::string(78, ' ') + "z");
    EXPECT_EQ(TrimmedRowText(23), "");
    EXPECT_EQ(AttrAt(1, 23), 0x1E);
    EXPECT_EQ(TrimmedRowText(24), "X"); // rows outside the window stay
    EXPECT_EQ(TrimmedRowText(25), "Y");
}

TEST_F(Console, ControlCharactersMoveTheCursor)
{
    ConsoleWrite("ab");
    ConsolePutChar(8); // BS: one left, erasing nothing
    EXPECT_EQ(ConsoleColumn(), 2);
    ConsolePutChar(10); // LF: one row down, same column
    EXPECT_EQ(ConsoleColumn(), 2);
    EXPECT_EQ(ConsoleRow(), 2);
    ConsolePutChar(13);
    EXPECT_EQ(ConsoleColumn(), 1);
    ConsolePutChar(8); // BS in the first column does nothing
    EXPECT_EQ(ConsoleColumn(), 1);
    EXPECT_EQ(TrimmedRowText(1), "ab");
    ConsolePutChar(7); // BEL is sounded, not drawn
    EXPECT_EQ(TrimmedRowText(2), "");
}

TEST_F(Console, IgnoresWindowsAndMovesThatDoNotFit)
{
    ConsoleSetWindow(1, 24, 80, 26);
    ConsoleSetWindow(0, 1, 80, 25);
    ConsoleSetWindow(10, 5, 9, 6);
    ConsoleMoveTo(80, 25);
    EXPECT_EQ(ConsoleRow(), 25); // still the whole screen

    ConsoleSetWindow(11, 3, 20, 4);
    EXPECT_EQ(ConsoleColumn(), 1);
    ConsoleMoveTo(5, 2);
    ConsoleMoveTo(11, 1);
    ConsoleMoveTo(1, 3);
    ConsoleMoveTo(0, 1);
    EXPECT_EQ(ConsoleColumn(), 5);
    EXPECT_EQ(ConsoleRow(), 2);
    ConsolePutChar('q');
    EXPECT_EQ(CharAt(15, 4), 'q');
}

TEST_F(Console, ClearsWindowAndLineInTheCurrentAttribute)
{
    ConsoleWrite("0123456789");
    ConsoleMoveTo(4, 1);
    LocalAttr = 0x70;
    ConsoleClearToEol();
    EXPECT_EQ(TrimmedRowText(1), "012");
    EXPECT_EQ(AttrAt(3, 1), 7);
    EXPECT_EQ(AttrAt(4, 1), 0x70);
    EXPECT_EQ(AttrAt(80, 1), 0x70);
    EXPECT_EQ(ConsoleColumn(), 4);

    ConsoleSetWindow(1, 24, 80, 25);
    ConsoleClearWindow();
    EXPECT_EQ(AttrAt(1, 24), 0x70);
    EXPECT_EQ(AttrAt(80, 25), 0x70);
    EXPECT_EQ(AttrAt(80, 23), 7);
    EXPECT_EQ(ConsoleRow(), 1);
}

TEST_F(Console, WritesNumbersRightAligned)
{
    ConsoleWriteNumber(5, 3);
    ConsoleWriteNumber(-5, 3);
    ConsoleWriteNumber(1000, 3);
    ConsoleWriteNumber(-42, 0);
    EXPECT_EQ(TrimmedRowText(1), "  5 -51000-42");
}

TEST_F(Console, LineInputEditsAndStopsAt126Characters)
{
    String line;
    Keys("JOHM\bN SMITH\n");
    ConsoleReadLine(line);
    EXPECT_TRUE(line.Equals("JOHN SMITH"));
    EXPECT_EQ(TrimmedRowText(1), "JOHN SMITH");
    EXPECT_EQ(ConsoleRow(), 2);

    Keys(std::string(130, 'x') + "\n");
    ConsoleReadLine(line);
    EXPECT_EQ(line.length, 126);
}

TEST_F(Console, EndOfKeyboardInputEndsTheProgramNormally)
{
    static int hookRuns = 0;
    hookRuns = 0;
    ShutdownHook = [] { ++hookRuns; };
    Keys("NO ENTER");
    String line;
    try {
        ConsoleReadLine(line);
        FAIL() << "line input returned at the end of input";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
    EXPECT_EQ(hookRuns, 1);
}

TEST_F(Console, CtrlBreakIsTakenAtTheNextOutput)
{
    static int hookRuns = 0;
    hookRuns = 0;
    ShutdownHook = [] { ++hookRuns; };
    KeyboardRaiseBreak();
    try {
        ConsolePutChar('x');
        FAIL() << "the break was not taken";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.exitCode, 255);
    }
    EXPECT_EQ(TrimmedRowText(1), "^C");
    EXPECT_EQ(ConsoleRow(), 2);
    EXPECT_EQ(hookRuns, 1);
}

// A write looks once, at its first output: a colour sequence alone shows
// nothing and leaves the break waiting; the next text takes it before its
// first character.
TEST_F(Console, ALocalWriteTakesCtrlBreakAtItsFirstOutputAndNotBefore)
{
    static int hookRuns = 0;
    hookRuns = 0;
    ShutdownHook = [] { ++hookRuns; };
    LocalAttr = PlainAttr;
    EscBuffer.Clear();
    KeyboardRaiseBreak();
    LocalWrite(String::From("\x1b[1m"));
    EXPECT_EQ(LocalAttr, PlainAttr | TextAttribute::BrightBit);
    EXPECT_EQ(hookRuns, 0);
    try {
        LocalWrite(String::From("ab\x1b[5m"));
        FAIL() << "the break was not taken";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.exitCode, 255);
    }
    EXPECT_EQ(TrimmedRowText(1), "^C");
    EXPECT_EQ(ConsoleRow(), 2);
    EXPECT_EQ(LocalAttr, PlainAttr | TextAttribute::BrightBit);
    EXPECT_EQ(hookRuns, 1);
    EscBuffer.Clear();
    LocalAttr = PlainAttr;
}

TEST_F(Console, CtrlBreakDuringTheShutdownDoesNotCutItShort)
{
    static int charactersWritten = 0;
    charactersWritten = 0;
    ShutdownHook = [] {
        KeyboardRaiseBreak();
        ConsolePutChar('a');
        ++charactersWritten;
        ConsolePutChar('b');
        ++charactersWritten;
    };
    try {
        EndProgram(0);
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
    EXPECT_EQ(charactersWritten, 2);
    EXPECT_EQ(TrimmedRowText(1), "ab");
    TakeCtrlBreak();
}

} // namespace
