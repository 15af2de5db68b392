#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/door_info.h"
#include "platform/virtual_pc/pc/link.h"
#include "platform/posix/life/test_hooks.h"
#include "platform/video.h"
#include "screen/ansi.h"
#include "screen/console.h"
#include "screen/door_output.h"
#include "screen/status_line.h"
#include "serial/serial_port.h"
#include "tests/support/screen_cells.h"
#include "tests/support/short_strings.h"

namespace {

const std::string Esc = "\x1b";

// The caller's end of COM1: takes every byte at once and keeps it.
class CallerLink : public Link {
public:
    explicit CallerLink(std::string& received) : received_(received) {}
    std::size_t Receive(uint8_t*, std::size_t) override { return 0; }
    void Send(uint8_t byte) override { received_.push_back(static_cast<char>(byte)); }
    bool CarrierDetect() override { return true; }
    bool ClearToSend() override { return true; }

private:
    std::string& received_;
};

TEST(BuildColorSequence, StatesTheWholeColourFromAReset)
{
    const std::vector<std::pair<uint16_t, std::string>> cases = {
        {7, Esc + "[0;37;40m"},          {10, Esc + "[0;1;32;40m"},      {14, Esc + "[0;1;33;40m"},
        {112, Esc + "[0;30;47m"},        {201, Esc + "[0;5;1;34;41m"},   {0, Esc + "[0;30;40m"},
        {255, Esc + "[0;5;1;37;47m"},    {0x16, Esc + "[0;33;44m"},      {0x63, Esc + "[0;36;43m"},
        {0x35, Esc + "[0;35;46m"},       {0x107, Esc + "[0;37;40m"},     {0x8C, Esc + "[0;5;1;31;40m"},
    };
    for (const auto& [attribute, sequence] : cases)
        EXPECT_EQ(AsStd(BuildColorSequence(attribute)), sequence) << "attribute " << attribute;
}

TEST(BuildColorSequence, LeavesTheLocalInterpreterOnTheSameAttribute)
{
    for (int attribute = 0; attribute < 256; ++attribute) {
        LocalAttr = static_cast<uint8_t>(~attribute);
        EscBuffer.Clear();
        LocalWrite(BuildColorSequence(static_cast<uint16_t>(attribute)));
        EXPECT_EQ(LocalAttr, attribute);
    }
}

class DoorOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostVideoReset();
        ConsoleInit();
        ConsoleSetWindow(1, 1, 80, 23);
        EscBuffer.Clear();
        DoorInfo = DoorInfoRecord{};
        DoorInfo.FullName = AsString("JOHN SMITH");
        SavedCursorShape = -1;
        HostSetTimeOfDayOverride(0, 0, 0);
        MachineReset();
        MachineAttachLink(1, std::make_unique<CallerLink>(caller));
        OpenPort(1);
        ASSERT_TRUE(PortOpen);
        SetLineParams(19200, 8, 0, 1);
        caller.clear();
    }
    void TearDown() override
    {
        ClosePort();
        MachineTrace(nullptr);
        MachineReset();
        HostClearTimeOfDayOverride();
    }

    std::string caller;
};

struct OutputCase {
    const char* name;
    bool ansi;
    int32_t baudRate;
    uint8_t startAttr;
    std::function<void()> action;
    std::string callerGets;
    uint8_t endAttr;
};

TEST_F(DoorOutput, SendsTheCallerWhatTheTablesSay)
{
    const std::string plain = Esc + "[0;37;40m";
    const std::string crlf = "\r\n";
    const std::vector<OutputCase> cases = {
        {"write", true, 2400, 7, [] { DoorWrite(AsString("Hi")); }, "Hi", 7},
        {"write local", true, 0, 7, [] { DoorWrite(AsString("Hi")); }, "", 7},
        {"write empty", true, 2400, 7, [] { DoorWrite(AsString("")); }, "", 7},
        {"write passes sequences and LF raw", false, 2400, 7, [] { DoorWrite(AsString(Esc + "[1;31mA\nB")); }, Esc + "[1;31mA\nB", 0x0C},
        {"write line", true, 2400, 201, [] { DoorWriteLn(AsString("Hi")); }, "Hi" + plain + crlf + Esc + "[0;5;1;34;41m", 201},
        {"write line no ANSI", false, 2400, 201, [] { DoorWriteLn(AsString("Hi")); }, "Hi" + crlf, 201},
        {"write line empty", true, 2400, 0x1E, [] { DoorWriteLn(AsString("")); }, plain + crlf + Esc + "[0;1;33;44m", 0x1E},
        {"write line empty no ANSI", false, 2400, 0x1E, [] { DoorWriteLn(AsString("")); }, crlf, 0x1E},
        {"write line local", true, 0, 201, [] { DoorWriteLn(AsString("Hi")); }, "", 201},
        {"write line local no ANSI", false, 0, 201, [] { DoorWriteLn(AsString("Hi")); }, "", 201},
        {"set colour", true, 2400, 7, [] { DoorSetColor(9, 12); }, Esc + "[0;5;1;34;41m", 201},
        {"set black on black", true, 2400, 7, [] { DoorSetColor(0, 0); }, Esc + "[0;30;40m", 0},
        {"set colour local", true, 0, 7, [] { DoorSetColor(14, 1); }, "", 0x1E},
        {"set colour no ANSI", false, 2400, 7, [] { DoorSetColor(9, 12); }, "", 7},
        {"set colour no ANSI local", false, 0, 7, [] { DoorSetColor(9, 12); }, "", 7},
        {"clear", true, 2400, 0x1E, [] { DoorClearScreen(); }, Esc + "[2J", 0x1E},
        {"clear no ANSI", false, 2400, 0x1E, [] { DoorClearScreen(); }, "\f", 0x1E},
        {"clear local", true, 0, 0x1E, [] { DoorClearScreen(); }, "", 0x1E},
        {"local colour never reaches the caller", false, 2400, 7, [] { LocalSetColor(10, 0); }, "", 10},
        {"remote write ignores the rate", true, 0, 7, [] { RemoteWrite(AsString("x" + Esc + "[2J")); }, "x" + Esc + "[2J", 7},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        DoorInfo.AnsiEnabled = c.ansi;
        DoorInfo.BaudRate = c.baudRate;
        LocalAttr = c.startAttr;
        caller.clear();
        c.action();
        // The last byte handed over is still on its way through the UART.
        WaitTransmitterEmpty();
        EXPECT_EQ(caller, c.callerGets);
        EXPECT_EQ(LocalAttr, c.endAttr);
    }
}

TEST_F(DoorOutput, ShowsTheSameTextLocally)
{
    DoorInfo.BaudRate = 2400;
    LocalAttr = 0x1E;
    ConsoleMoveTo(5, 3);
    DoorWrite(AsString("Hi" + Esc + "[0;1;31;40mX"));
    EXPECT_EQ(CellAt(5, 3), 0x1E00 | 'H');
    EXPECT_EQ(CellAt(6, 3), 0x1E00 | 'i');
    EXPECT_EQ(CellAt(7, 3), 0x0C00 | 'X');
    EXPECT_EQ(ConsoleColumn(), 8);
}

TEST_F(DoorOutput, BreaksTheLineInLightGreyOnBlack)
{
    ConsoleMoveTo(1, 23);
    LocalAttr = 0x4E;
    DoorWriteLn(AsString("last"));
    EXPECT_EQ(ConsoleRow(), 23);
    EXPECT_EQ(ConsoleColumn(), 1);
    EXPECT_EQ(CellAt(1, 22), 0x4E00 | 'l') << "the text keeps its colour and scrolls up";
    for (int column = 1; column <= 80; ++column)
        EXPECT_EQ(CellAt(column, 23), 0x0720) << "column " << column;
    EXPECT_EQ(LocalAttr, 0x4E);
}

TEST_F(DoorOutput, BreaksTheLineInTheCurrentColourWithoutAnsi)
{
    DoorInfo.AnsiEnabled = false;
    ConsoleMoveTo(1, 23);
    LocalAttr = 0x4E;
    DoorWriteLn(AsString("last"));
    EXPECT_EQ(CellAt(1, 23), 0x4E20);
    EXPECT_EQ(LocalAttr, 0x4E);
}

TEST_F(DoorOutput, ClearsTheWorkWindowAndRedrawsTheStatusRowsInPlace)
{
    for (bool ansi : {true, false}) {
        SCOPED_TRACE(ansi);
        DoorInfo.AnsiEnabled = ansi;
        for (uint16_t i = 0; i < ScreenCells; ++i)
            VideoWriteCell(i, 0x4F78);
        ConsoleMoveTo(30, 10);
        LocalAttr = 0x1E;
        DoorClearScreen();
        EXPECT_EQ(CellAt(1, 1), 0x1E20);
        EXPECT_EQ(CellAt(80, 23), 0x1E20);
        EXPECT_EQ(ConsoleColumn(), 1);
        EXPECT_EQ(ConsoleRow(), 1);
        EXPECT_EQ(CellAt(1, 24), 0x4F78) << "the status rows are not blanked";
        EXPECT_EQ(CharAt(2, 24), 'J');
        EXPECT_EQ(AttrAt(2, 24), StatusAttr);
        EXPECT_EQ(CharAt(52, 25), '(');
        EXPECT_EQ(CharAt(80, 25), 'x');
        EXPECT_EQ(LocalAttr, 0x1E);
    }
}

TEST_F(DoorOutput, TouchesNoPortWhenThePortIsClosed)
{
    ClosePort();
    DoorInfo.BaudRate = 2400;
    std::vector<MachineEvent> trace;
    MachineTrace(&trace);
    DoorWriteLn(AsString("Hi"));
    DoorSetColor(9, 12);
    DoorClearScreen();
    MachineTrace(nullptr);
    for (const MachineEvent& event : trace)
        EXPECT_TRUE(event.kind != MachineEventKind::PortRead && event.kind != MachineEventKind::PortWrite)
            << "port " << event.port;
    EXPECT_EQ(caller, "");
    EXPECT_EQ(CharAt(1, 2), ' ');
    EXPECT_EQ(LocalAttr, 201);
}

} // namespace
