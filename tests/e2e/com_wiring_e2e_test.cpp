// The IRQ a COM card is wired to (",irq=N" after the link) against the
// door's IRQ argument: the door receives only when they agree, as on a PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bbs_tree.h"
#include "tests/support/door_call.h"
#include "tests/support/door_waits.h"
#include "tests/support/scripted_caller.h"

namespace {

constexpr int Node = 2;

class ComWiring : public ::testing::Test {
protected:
    void WriteCall()
    {
        tree_.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
        tree_.WriteDropFile("DOOR.SYS", DoorSys({.parity = "N", .node = Node, .location = "KOTKA"}));
        tree_.WriteUserInfo(Node, {"1", "2", "3", "4", "5", "6", "10:15", "20"});
    }
    BbsTree tree_;
};

// One wiring of the card and the arguments that follow the config path. An empty irqArgument
// starts the door without an IRQ argument.
struct WiringCase {
    const char* name;
    std::string options; // after the link
    std::vector<std::string> irqArgument;
    bool received;
};

class ComWiringCases : public ComWiring, public ::testing::WithParamInterface<WiringCase> {};

// A RIP terminal whose answer goes on for four seconds: received, it keeps
// the probe's drain going; lost, the title comes after the probe's three
// seconds, while the answer is still being sent.
TEST_P(ComWiringCases, TheRipAnswerArrivesOnlyWhenTheArgumentNamesTheWiredIrq)
{
    const WiringCase& c = GetParam();
    WriteCall();
    std::vector<CallerStep> script = {CallerStep{RipQuery, 0, "R", {}, false}};
    // Eight steps half a second apart make the four seconds. They have to outlast the probe's
    // three seconds, or the two outcomes could not be told apart by the time of the title.
    for (int i = 0; i < 8; ++i)
        script.push_back(CallerStep{"", 0.5, "x", {}, false});
    auto caller = ScriptedCaller::WaitingForTheDoor(script);
    std::vector<std::string> arguments = {tree_.ConfigPath()};
    arguments.insert(arguments.end(), c.irqArgument.begin(), c.irqArgument.end());
    ProgramRun run = tree_.Run(arguments);
    run.environment["VELLAMORE_COM1"] = caller->Setting() + c.options;
    run.fakeTime = "@2026-12-22 10:47:00";
    const ProgramResult result = RunVellamore(run);
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    // Expected in both outcomes: a lost answer changes when the title comes, but the call still
    // ends normally and updates the node file.
    EXPECT_EQ(tree_.UserInfoLines(Node)[7], "52") << ScreenText(tree_.Screen(), 1, 3);
    const double query = caller->ArrivalOf(RipQuery);
    const double title = caller->ArrivalOf(Title);
    // The differences below need both arrivals, so a missing one stops the test here.
    ASSERT_GE(query, 0);
    ASSERT_GE(title, 0);
    const double lastAnswerByte = caller->StepTime(script.size() - 1);
    if (c.received) {
        // Each received byte prolongs the drain, so the title is timed from the last "x" and not
        // from the query.
        EXPECT_TRUE(WaitedFor(title - lastAnswerByte, QuietSecond));
    } else {
        EXPECT_TRUE(WaitedFor(title - query, AnswerWaitSeconds));
        // The title must overtake the answer. A negative time for the last step is accepted as
        // well, since then there is no last byte for the title to have waited for.
        EXPECT_TRUE(lastAnswerByte < 0 || title < lastAnswerByte);
    }
}

// The answer is received only where the number after irq= equals the argument. The last two cases
// each leave out one side, so the other side's 5 meets the standard IRQ and the bytes are lost.
INSTANTIATE_TEST_SUITE_P(
    Wirings, ComWiringCases,
    ::testing::Values(WiringCase{"Irq5WithTheArgument5", ",irq=5", {"5"}, true},
                      WiringCase{"Irq5WithTelnet", ",telnet,irq=5", {"5"}, true},
                      WiringCase{"Irq10OnTheSlaveWithTheArgument10", ",irq=10", {"10"}, true},
                      WiringCase{"Irq5WithoutTheArgument", ",irq=5", {}, false},
                      WiringCase{"TheStandardIrqWithTheArgument5", "", {"5"}, false}),
    [](const ::testing::TestParamInfo<WiringCase>& info) { return std::string(info.param.name); });

// A setting the program must refuse, the port that carries it, and the words that must appear in
// the complaint.
struct BadWiringCase {
    const char* name;
    int com;
    // After the caller's link on COM1; the whole setting on another port.
    std::string setting;
    std::string why;
};

constexpr const char* TakesANumber = "irq= takes a number from 2 to 15";
constexpr const char* NoUart = "irq= wires a UART, and without a link there is none";

class BadComWiring : public ComWiring, public ::testing::WithParamInterface<BadWiringCase> {};

TEST_P(BadComWiring, IsNamedOnStandardErrorAndNothingElseHappens)
{
    const BadWiringCase& c = GetParam();
    WriteCall();
    auto caller = ScriptedCaller::WaitingForTheDoor({});
    ProgramRun run = tree_.Run({tree_.ConfigPath()});
    // COM1 gets a working link in every case. When the bad setting is on COM2, the unconnected
    // caller below shows that all settings are checked before COM1 is dialled.
    run.environment["VELLAMORE_COM1"] = caller->Setting() + (c.com == 1 ? c.setting : "");
    if (c.com != 1)
        run.environment["VELLAMORE_COM" + std::to_string(c.com)] = c.setting;
    const ProgramResult result = RunVellamore(run);
    caller->Finish();

    EXPECT_EQ(result.exitCode, 1);
    const std::string variable = "vellamore: VELLAMORE_COM" + std::to_string(c.com) + ": bad setting";
    // The message must name the variable as well as the reason, so that a fault on COM2 is not
    // blamed on COM1.
    EXPECT_NE(result.standardError.find(variable), std::string::npos) << result.standardError;
    EXPECT_NE(result.standardError.find(c.why), std::string::npos) << result.standardError;
    EXPECT_TRUE(result.standardOutput.empty());
    EXPECT_FALSE(caller->Connected());
    EXPECT_FALSE(FileExistsOnHost(tree_.ScreenDumpPath()));
    // The "20" from WriteCall is still there, so the node file was not updated.
    EXPECT_EQ(tree_.UserInfoLines(Node)[7], "20");
}

// 1 and 16 lie just outside the range 2 to 15. The two NoUart cases use the valid number 5, so
// that only the absent link can be the reason for the refusal.
INSTANTIATE_TEST_SUITE_P(Settings, BadComWiring,
                         ::testing::Values(BadWiringCase{"Irq16", 1, ",irq=16", TakesANumber},
                                           BadWiringCase{"Irq1", 1, ",irq=1", TakesANumber},
                                           BadWiringCase{"NoNumber", 1, ",telnet,irq=five", TakesANumber},
                                           BadWiringCase{"OnComTwoBeforeComOneDials", 2, "stdio,irq=0", TakesANumber},
                                           BadWiringCase{"OnAnEmptyLink", 2, ",irq=5", NoUart},
                                           BadWiringCase{"OnNoUart", 2, "none,irq=5", NoUart}),
                         [](const ::testing::TestParamInfo<BadWiringCase>& info) {
                             // The name becomes part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace
