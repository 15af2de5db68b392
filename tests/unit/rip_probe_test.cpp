/*
 * Runs DetectRip against a scripted caller on a simulated serial port and checks its answer, its
 * waiting time and what it leaves unread. The fixture opens port 1 at 19200 bps, and each test
 * then hooks the line's onSend or onPoll to play a terminal that answers, echoes, stays silent or
 * hangs up. Time is counted in changes of the tick counter, starting from the moment the last
 * probe byte left. The hooks must be in place before DetectRip is called, because it sends and
 * waits within that one call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/door_info.h"
#include "platform/posix/life/test_hooks.h"
#include "screen/console.h"
#include "screen/rip_probe.h"
#include "serial/serial_port.h"
#include "tests/support/case_names.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/scripted_caller.h"
#include "tests/support/short_strings.h"

namespace {

class RipProbe : public MachineTest {
protected:
    std::shared_ptr<ScriptedLine> line;

    void SetUp() override
    {
        // The machine has to exist before a line can be attached to it, and the line before the
        // port is opened.
        MachineTest::SetUp();
        HostVideoReset();
        line = AttachScriptedLine(1);
        OpenPort(1);
        DoorInfo.BaudRate = 19200;
        SetLineParams(DoorInfo.BaudRate, 8, 0, 1);
        Settle();
    }
    void TearDown() override
    {
        // The port is closed while the machine is still there, since ClosePort works on its
        // registers and vectors.
        ClosePort();
        MachineTest::TearDown();
    }
    // The terminal answers once it has the whole probe.
    void AnswerAfterProbe(const std::string& answer)
    {
        // The hook outlives this call, so it holds its own copy of the answer. Comparing for
        // equality makes it answer once, on the last probe byte, and not again for bytes sent
        // later.
        line->onSend = [answer](ScriptedLine& l, uint8_t) {
            if (l.fromDoor.size() == RipQuery.size())
                l.Queue(answer);
        };
    }
    // Tick count at the moment the last probe byte went out.
    uint32_t probeSentAt = 0;
    // A separate flag, because probeSentAt is 0 until the probe is out: a test such as Ticks() >=
    // probeSentAt + 5 could otherwise hold too early.
    bool probeSent = false;
    // Does the same as AnswerAfterProbe and also records the time. Both set onSend, so the later
    // call replaces the earlier one. With the default empty answer the caller stays silent.
    void NoteProbeSent(const std::string& answer = "")
    {
        line->onSend = [this, answer](ScriptedLine& l, uint8_t) {
            if (l.fromDoor.size() != RipQuery.size())
                return;
            probeSentAt = Ticks();
            probeSent = true;
            l.Queue(answer);
        };
    }
};

TEST(RipProbeText, IsTheQueryAndThreeRubOutGroups)
{
    EXPECT_EQ(AsStd(RipProbeText), RipQuery);
}

TEST_F(RipProbe, RipTerminalAnswerIsReadToTheEnd)
{
    NoteProbeSent("RIPSCRIP015410");
    EXPECT_TRUE(DetectRip());
    EXPECT_EQ(line->fromDoor, RipQuery);
    EXPECT_FALSE(CharReady());
    // The drain ends after a quiet second: 18 tick changes after the last byte.
    EXPECT_GE(Ticks() - probeSentAt, 18u);
    // The 14 answer bytes take about 7 ms at 19200 bps, less than one tick, so they shift the end
    // of the quiet time by no more than the two ticks allowed here.
    EXPECT_LE(Ticks() - probeSentAt, 20u);
}

// The wait for a first answer byte follows the caller's connect rate, also
// when line 5 locks the port at another rate: 54 tick changes from 2400 on,
// 108 below it.
struct AnswerWaitCase {
    const char* name;
    int32_t connectRate; // BaudRate
    int32_t lockedRate;  // LockedBaud, the port's rate when not 0
    uint32_t tickChanges;
};

void PrintTo(const AnswerWaitCase& c, std::ostream* out) { *out << c.name; }

class RipAnswerWait : public RipProbe, public ::testing::WithParamInterface<AnswerWaitCase> {};

// Nothing is answered, so DetectRip has to use up its whole wait. The port runs at the locked rate
// when there is one, while BaudRate keeps the caller's real speed, and the wait must follow the
// latter.
TEST_P(RipAnswerWait, WaitsForTheFirstByteAsLongAsTheConnectRateSays)
{
    const AnswerWaitCase& c = GetParam();
    DoorInfo.BaudRate = c.connectRate;
    DoorInfo.LockedBaud = c.lockedRate;
    SetLineParams(c.lockedRate != 0 ? c.lockedRate : c.connectRate, 8, 0, 1);
    NoteProbeSent();
    EXPECT_FALSE(DetectRip());
    EXPECT_EQ(line->fromDoor, RipQuery);
    EXPECT_EQ(Ticks() - probeSentAt, c.tickChanges);
}

// The rows at 2399 and 2400 pin the boundary. The last three set the two rates against each other:
// with 19200 connected and the port locked at 1200, the wait is still 54.
INSTANTIATE_TEST_SUITE_P(Rates, RipAnswerWait,
                         ::testing::Values(AnswerWaitCase{"At1200", 1200, 0, 108},
                                           AnswerWaitCase{"At2399", 2399, 0, 108},
                                           AnswerWaitCase{"At2400", 2400, 0, 54},
                                           AnswerWaitCase{"At19200", 19200, 0, 54},
                                           AnswerWaitCase{"At1200OnAPortLockedAt19200", 1200, 19200, 108},
                                           AnswerWaitCase{"At2400OnAPortLockedAt19200", 2400, 19200, 54},
                                           AnswerWaitCase{"At19200OnAPortLockedAt1200", 19200, 1200, 54}),
                         NameOfCase);

// The comparison is case-sensitive and the first byte decides: 'r' is taken and refused, and the
// rest is left in the ring for the door to read as ordinary input.
TEST_F(RipProbe, LowerCaseAnswerIsNoRipTerminal)
{
    AnswerAfterProbe("ripscrip015410");
    EXPECT_FALSE(DetectRip());
    // Only the first byte was taken.
    Settle();
    EXPECT_EQ(RingContents(), "ipscrip015410");
}

// A caller that echoes returns the probe's own first byte, which is not the expected 'R'. It is
// consumed, so the ring ends up with the probe minus one character.
TEST_F(RipProbe, EchoedProbeIsNoRipTerminalAndTheEchoStaysWaiting)
{
    line->onSend = [](ScriptedLine& l, uint8_t byte) { l.Queue(std::string(1, static_cast<char>(byte))); };
    EXPECT_FALSE(DetectRip());
    // The probe's last bytes were still leaving when the echo's first came.
    Settle();
    Settle();
    EXPECT_EQ(RingContents(), RipQuery.substr(1));
}

TEST_F(RipProbe, BytesTypedBeforeTheProbeAreDropped)
{
    line->Queue("typed ahead");
    // First the line is emptied, then one more Settle lets the last bytes reach the ring, so the
    // typed text is really waiting when the probe starts.
    while (!line->toDoor.empty())
        Settle();
    Settle();
    ASSERT_TRUE(CharReady());
    AnswerAfterProbe("RIPSCRIP015410");
    // If the old text were still there, its 't' would be taken as the answer and the result would
    // be false.
    EXPECT_TRUE(DetectRip());
    EXPECT_FALSE(CharReady());
}

TEST_F(RipProbe, CarrierLostDuringTheWaitEndsTheProgram)
{
    line->onSend = [](ScriptedLine& l, uint8_t) {
        if (l.fromDoor.size() == RipQuery.size())
            l.carrier = false;
    };
    try {
        DetectRip();
        // Reached just when DetectRip comes back; the loss of carrier has to leave it by the
        // ProgramEnded exception.
        FAIL() << "DetectRip returned";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
}

TEST_F(RipProbe, CarrierLostDuringTheDrainEndsTheProgram)
{
    NoteProbeSent("RIPSCRIP");
    // The answer starts with 'R', so the drain has begun; the carrier falls 5 ticks after the
    // probe, well inside the 18 quiet ticks the drain needs.
    line->onPoll = [this](ScriptedLine& l) {
        if (probeSent && Ticks() >= probeSentAt + 5)
            l.carrier = false;
    };
    EXPECT_THROW(DetectRip(), ProgramEnded);
}

TEST_F(RipProbe, SenderWithoutPauseKeepsTheDrainGoing)
{
    // A single 'R' is enough to count as a RIP terminal; what follows is drained without being
    // compared.
    NoteProbeSent("R");
    // One byte every tick for 100 ticks: never a quiet second.
    uint32_t lastSent = 0;
    int sent = 0;
    line->onPoll = [&](ScriptedLine& l) {
        // Holds the sender back before the probe is out, after 100 bytes, and for the rest of a
        // tick in which it has already sent one.
        if (!probeSent || sent == 100 || Ticks() == lastSent)
            return;
        lastSent = Ticks();
        l.Queue("x");
        ++sent;
    };
    EXPECT_TRUE(DetectRip());
    EXPECT_EQ(sent, 100);
    // A quiet second (18 tick changes) after the last of the 100 bytes.
    EXPECT_GE(Ticks() - probeSentAt, 118u);
    EXPECT_LE(Ticks() - probeSentAt, 120u);
    EXPECT_FALSE(CharReady());
}

TEST_F(RipProbe, LocalModeSendsNothingAndShowsNothing)
{
    // A rate of 0 marks a local session. The port is still open from SetUp, so the silence on the
    // line comes from the rate alone.
    DoorInfo.BaudRate = 0;
    const VideoState before = VideoMemoryState();
    const uint32_t ticks = Ticks();
    EXPECT_FALSE(DetectRip());
    EXPECT_TRUE(line->fromDoor.empty());
    EXPECT_EQ(Ticks(), ticks);
    EXPECT_EQ(std::memcmp(before.cells, VideoMemoryState().cells, sizeof before.cells), 0);
}

TEST_F(RipProbe, CallerRateWithoutAPortEndsAtOnce)
{
    // BaudRate stays at 19200, so DetectRip must look at the port as well or it would wait 54
    // ticks for nothing. The second ClosePort in TearDown finds no open port and does nothing.
    ClosePort();
    const uint32_t ticks = Ticks();
    EXPECT_FALSE(DetectRip());
    EXPECT_EQ(Ticks(), ticks);
    EXPECT_TRUE(line->fromDoor.empty());
}

} // namespace
