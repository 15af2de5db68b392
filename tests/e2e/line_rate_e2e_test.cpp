// The rate the door's port runs at, as a real serial device shows it: the
// locked rate of configuration line 5, or, when line 5 is 0, the rate the
// drop file gives. Every rate here is a standard speed, so the device's
// speed is the one the UART's divisor gives, and none is the 38400 that a
// new pty starts at.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <termios.h>
#include <utility>
#include <vector>

#include "tests/support/bbs_tree.h"
#include "tests/support/case_names.h"
#include "tests/support/door_call.h"
#include "tests/support/scripted_caller.h"
#include "tests/support/serial_pair.h"

namespace {

struct RateCase {
    const char* name;
    const char* bbsType;
    std::string lockedRate; // configuration line 5
    int com;                // the port the drop file names
    int node;               // the caller's node, from the drop file
    std::vector<std::pair<std::string, std::string>> files;
    speed_t speed;
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

std::string PcboardSys(const std::string& connectRate)
{
    return WithBytes(Fixture("pcboard_sys/PCBOARD.SYS"), 18, connectRate);
}

std::vector<RateCase> RateCases()
{
    const std::string doorSys = Fixture("door_sys/DOOR.SYS"); // COM2:, node 3
    const std::string users = Fixture("pcboard_sys/USERS");
    return {
        {"LockedAboveTheCallersRate", "GAP", "19200", 2, 3, {{"DOOR.SYS", WithLines(doorSys, {{2, "2400"}})}}, B19200},
        {"LockedBelowTheCallersRate", "GAP", "9600", 2, 3, {{"DOOR.SYS", WithLines(doorSys, {{2, "57600"}})}}, B9600},
        {"DoorSysRate", "GAP", "0", 2, 3, {{"DOOR.SYS", WithLines(doorSys, {{2, "2400"}})}}, B2400},
        {"Dorinfo1DefRate", "RBBS", "0", 1, 1, {{"DORINFO1.DEF", Fixture("dorinfo1_def/DORINFO1.DEF")}}, B19200},
        {"CallinfoBbsRateCode", "WC", "0", 3, 4,
         {{"CALLINFO.BBS", WithLines(Fixture("callinfo_bbs/CALLINFO.BBS"), {{2, "2"}})}}, B1200},
        {"SfdoorsDatRate", "SF", "0", 1, 2,
         {{"SFDOORS.DAT", WithLines(Fixture("sfdoors_dat/SFDOORS.DAT"), {{5, "4800"}})}}, B4800},
        {"ChainTxtRate", "WWIV", "0", 2, 1, {{"CHAIN.TXT", Fixture("chain_txt/CHAIN.TXT")}}, B9600},
        {"TribbsSysRate", "TRIBBS", "0", 1, 2,
         {{"TRIBBS.SYS", WithLines(Fixture("tribbs_sys/TRIBBS.SYS"), {{13, "57600"}})}}, B57600},
        {"PcboardSysConnectRate", "PCB", "0", 1, 3, {{"PCBOARD.SYS", PcboardSys("2400 ")}, {"USERS", users}}, B2400},
        {"Door32SysRate", "DOOR32", "0", 2, 2,
         {{"door32.sys", WithLines(Fixture("door32_sys/serial/DOOR32.SYS"), {{3, "115200"}})}}, B115200},
    };
}

class PortRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(PortRate, IsTheLockedRateOrElseTheDropFilesRate)
{
    ASSERT_TRUE(ToolInstalled("socat")) << InstallHint("socat");
    const RateCase& c = GetParam();
    SerialPair pair;
    const int line = pair.OpenCallerSide();
    ASSERT_GE(line, 0) << "socat made no serial pair";
    BbsTree tree;
    tree.WriteConfig({c.bbsType, "R:\\DROP\\", "SYSOP", "", c.lockedRate});
    for (const auto& [name, content] : c.files)
        tree.WriteDropFile(name, content);
    tree.WriteUserInfo(c.node, NumberedUserInfo("10:15", "20"));

    // The speed is read while the door runs, once its query has come.
    std::atomic<speed_t> speed{B0};
    auto caller = ScriptedCaller::OnDescriptor(
        line, {CallerStep{RipQuery, 0, "RIPSCRIP015410", [&pair, &speed] { speed = pair.DoorSideSpeed(); }, false}});
    ProgramRun run = tree.Run({tree.ConfigPath()});
    run.environment["VELLAMORE_COM" + std::to_string(c.com)] = "tty:" + pair.DoorSide();
    run.fakeTime = "@2026-12-22 10:47:00";
    const ProgramResult result = RunVellamore(run);
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_GE(caller->StepTime(0), 0) << "the RIP query never came";
    EXPECT_EQ(speed.load(), c.speed);
    EXPECT_EQ(tree.UserInfoLines(c.node).at(7), "52");
}

INSTANTIATE_TEST_SUITE_P(LineRate, PortRate, ::testing::ValuesIn(RateCases()), NameOfCase);

} // namespace
