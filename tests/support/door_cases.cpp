#include "tests/support/door_cases.h"
#include "tests/support/door_call.h"
#include "tests/support/door_waits.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <future>
#include <map>
#include <memory>

namespace {

const std::string Xoff = "\x13";
const std::string Xon = "\x11";

const std::vector<std::string> GapConfig = {"GAP", "R:\\DROP\\", "SYSOP", "", "0"};


DoorCase GapCall(const std::string& name, std::vector<CallerStep> script, bool ansi = true)
{
    DoorCase c;
    c.name = name;
    c.config = GapConfig;
    c.arguments = {"R:\\DOOR.CFG"};
    c.dropFiles = {{"DOOR.SYS", DoorSys({.parity = "N", .node = 3, .location = "KOTKA", .ansi = ansi})}};
    c.node = 3;
    c.caller = true;
    c.script = std::move(script);
    c.title = true;
    c.statusName = " JOHN SMITH ";
    c.line8 = "52";
    return c;
}

DoorCase BbsTypeCall(const std::string& type, int node, std::vector<std::pair<std::string, std::string>> files)
{
    DoorCase c = GapCall(type + "Caller", {Answer("RIPSCRIP015410")});
    c.config = {type, "R:\\DROP\\", "SYSOP", "", "0"};
    c.dropFiles = std::move(files);
    c.node = node;
    return c;
}

// The text file with each CR LF made a lone LF.
std::string LfLines(const std::string& content)
{
    std::string lines;
    for (std::size_t i = 0; i < content.size(); ++i)
        if (!(content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n'))
            lines.push_back(content[i]);
    return lines;
}

std::string PcboardOnCom1()
{
    std::string record = Fixture("pcboard_sys/PCBOARD.SYS");
    record[125] = '1';
    return record;
}

std::string LfOr(const std::string& lineEnd, const std::string& crLfText)
{
    return lineEnd == "\n" ? LfLines(crLfText) : crLfText;
}

} // namespace

std::vector<std::string> CaseUserInfo() { return NumberedUserInfo("10:15", "20"); }

std::string CaseUserInfoGivenBack() { return JoinCrLf(NumberedUserInfo("10:15", "52")); }

std::vector<NodeNameCase> MixedCaseNodeTrees()
{
    const std::string given = JoinCrLf(CaseUserInfo());
    const std::string givenBack = CaseUserInfoGivenBack();
    return {
        {"capitals", "WC30/WCWORK/NODE1", {{"USERINFO.DAT", given}}, {{"USERINFO.DAT", givenBack}}},
        {"mixed case", "Wc30/WcWork/Node1", {{"UserInfo.Dat", given}}, {{"UserInfo.Dat", givenBack}}},
        {"a temporary file left in small letters", "wc30/wcwork/node1",
         {{"USERINFO.DAT", given}, {"tnew.dat", "left"}}, {{"USERINFO.DAT", givenBack}}},
    };
}

void ExpectNodeDirectoriesAfterGiveBack(const std::vector<NodeNameCase>& cases,
                                        const std::function<ProgramResult(const BbsTree&)>& run)
{
    std::vector<std::unique_ptr<BbsTree>> trees;
    std::vector<std::future<ProgramResult>> results;
    for (const NodeNameCase& c : cases) {
        trees.push_back(std::make_unique<BbsTree>());
        const BbsTree& tree = *trees.back();
        tree.WriteNodeDirectory(c.nodeDirectory, c.before);
        results.push_back(std::async(std::launch::async, [&tree, &run] { return run(tree); }));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramResult result = results[i].get();
        EXPECT_EQ(result.exitCode, 0) << result.standardOutput << result.standardError;
        EXPECT_EQ(trees[i]->NodeDirectoryFiles(cases[i].nodeDirectory), cases[i].after);
    }
}

std::vector<DoorCase> SharedDoorCases()
{
    std::vector<DoorCase> cases;

    DoorCase local;
    local.name = "LocalLogon";
    local.config = GapConfig;
    local.arguments = {"R:\\DOOR.CFG", "/L"};
    local.node = 1;
    local.keys = "JOHN SMITH\r";
    local.title = true;
    local.statusName = " JOHN SMITH ";
    local.line8 = "52";
    cases.push_back(local);

    DoorCase rip = GapCall("RipAnswer", {Answer("RIPSCRIP015410")});
    rip.titleAfterQuery = QuietSecond; // the answer is drained until a quiet second
    cases.push_back(rip);
    // Three bytes stay below the FIFO's trigger level: only the character
    // time-out brings them in, and only a RIP answer gives a caller without
    // ANSI the colours.
    DoorCase threeBytes = GapCall("ThreeByteAnswerWithoutAnsi", {Answer("RIP")}, false);
    threeBytes.titleAfterQuery = QuietSecond;
    cases.push_back(threeBytes);
    DoorCase noAnswer = GapCall("NoAnswer", {});
    noAnswer.titleAfterQuery = AnswerWaitSeconds; // 3 seconds for a first byte at 19200
    cases.push_back(noAnswer);
    cases.push_back(GapCall("NoAnsiNoAnswer", {}, false));
    DoorCase xoff = GapCall("XoffThenXon", {Answer(Xoff), Later(2.0, Xon)});
    // The XOFF is no answer; its XON comes within the probe's wait.
    xoff.titleAfterQuery = AnswerWaitSeconds;
    cases.push_back(xoff);

    DoorCase irq = GapCall("IrqOverrideHearsNothingOnIrq5", {Answer("RIPSCRIP015410")});
    irq.arguments = {"R:\\DOOR.CFG", "5"};
    irq.irq = 5;
    cases.push_back(irq);
    DoorCase slaveIrq = irq;
    slaveIrq.name = "IrqOverrideOnTheSecondController";
    slaveIrq.arguments = {"R:\\DOOR.CFG", "10"};
    slaveIrq.irq = 10;
    cases.push_back(slaveIrq);

    cases.push_back(BbsTypeCall("GAP", 3, {{"DOOR.SYS", WithLines(Fixture("door_sys/DOOR.SYS"), {{1, "COM1:"}})}}));
    cases.push_back(BbsTypeCall("RBBS", 1, {{"DORINFO1.DEF", Fixture("dorinfo1_def/DORINFO1.DEF")}}));
    cases.push_back(
        BbsTypeCall("WC", 4, {{"CALLINFO.BBS", WithLines(Fixture("callinfo_bbs/CALLINFO.BBS"), {{29, "COM1"}})}}));
    cases.push_back(BbsTypeCall("SF", 2, {{"SFDOORS.DAT", Fixture("sfdoors_dat/SFDOORS.DAT")}}));
    cases.push_back(BbsTypeCall("WWIV", 1, {{"CHAIN.TXT", WithLines(Fixture("chain_txt/CHAIN.TXT"), {{21, "1"}})}}));
    cases.push_back(BbsTypeCall("TRIBBS", 2, {{"TRIBBS.SYS", Fixture("tribbs_sys/TRIBBS.SYS")}}));
    cases.push_back(BbsTypeCall("PCB", 3, {{"PCBOARD.SYS", PcboardOnCom1()}, {"USERS", Fixture("pcboard_sys/USERS")}}));
    // CHAIN.TXT names no node: the sysop's setting says whose call it is.
    DoorCase chainOnNode2 =
        BbsTypeCall("WWIV", 2, {{"CHAIN.TXT", WithLines(Fixture("chain_txt/CHAIN.TXT"), {{21, "1"}})}});
    chainOnNode2.name = "ChainTxtOnTheNodeTheSettingNames";
    chainOnNode2.environment = {{"VELLAMORE_NODE", "2"}};
    cases.push_back(chainOnNode2);
    DoorCase nodeInSettingsFile = chainOnNode2;
    nodeInSettingsFile.name = "ChainTxtOnTheNodeTheSettingsFileNames";
    nodeInSettingsFile.environment = {};
    nodeInSettingsFile.settingsFile = "# this BBS's nodes\r\nVELLAMORE_NODE=2\r\n";
    cases.push_back(nodeInSettingsFile);

    // As BBSes on Linux write them, the door run under DOSEMU or DOSBox
    // meets text files with LF line ends.
    DoorCase lineFeeds = BbsTypeCall("GAP", 3, {{"DOOR.SYS", LfLines(Fixture("door_sys/DOOR.SYS"))}});
    lineFeeds.name = "LfLineEnds";
    lineFeeds.lineEnd = "\n";
    cases.push_back(lineFeeds);
    DoorCase wwivDoorSys = BbsTypeCall("GAP", 1, {{"DOOR.SYS", Fixture("real-bbs/wwiv-door_sys/door.sys")}});
    wwivDoorSys.name = "WwivDoorSys";
    wwivDoorSys.lineEnd = "\n";
    wwivDoorSys.statusName = " Pat Caller ";
    cases.push_back(wwivDoorSys);
    DoorCase wwivChainTxt = BbsTypeCall("WWIV", 1, {{"CHAIN.TXT", Fixture("real-bbs/wwiv-chain_txt/chain.txt")}});
    wwivChainTxt.name = "WwivChainTxt";
    wwivChainTxt.lineEnd = "\n";
    wwivChainTxt.statusName = " Pat Caller ";
    cases.push_back(wwivChainTxt);

    DoorCase missingNode = local;
    missingNode.name = "MissingNodeFile";
    missingNode.nodeFile = false;
    missingNode.exitCode = 2;
    missingNode.report = "Runtime error 002 at ";
    missingNode.line8.clear();
    cases.push_back(missingNode);

    DoorCase missingDirectory = missingNode;
    missingDirectory.name = "MissingNodeDirectory";
    missingDirectory.node = 0;
    missingDirectory.exitCode = 3;
    missingDirectory.report = "Runtime error 003 at ";
    cases.push_back(missingDirectory);

    DoorCase missingConfig;
    missingConfig.name = "MissingConfiguration";
    missingConfig.arguments = {"R:\\DOOR.CFG"};
    missingConfig.node = 1;
    cases.push_back(missingConfig);

    DoorCase invalidType = missingConfig;
    invalidType.name = "InvalidType";
    invalidType.config = {"MAXIMUS", "R:\\DROP\\", "SYSOP", "", "0"};
    cases.push_back(invalidType);

    DoorCase ctrlC = local;
    ctrlC.name = "CtrlCAtTheLogon";
    ctrlC.keys = "JOHN";
    ctrlC.ctrlC = true;
    ctrlC.exitCode = 255;
    ctrlC.title = false;
    ctrlC.line8 = "20";
    cases.push_back(ctrlC);

    DoorCase breakDuringCall = GapCall("CtrlCWhileTheTitleShows", {Answer("RIPSCRIP015410")});
    breakDuringCall.ctrlC = true;
    breakDuringCall.exitCode = 255;
    breakDuringCall.line8 = "20";
    cases.push_back(breakDuringCall);

    DoorCase breakKey = breakDuringCall;
    breakKey.name = "CtrlBreakWhileTheTitleShows";
    breakKey.ctrlBreak = true;
    cases.push_back(breakKey);
    return cases;
}

void WriteCase(const DoorCase& doorCase, const BbsTree& tree)
{
    if (!doorCase.config.empty())
        WriteFile(tree.ConfigPath(), LfOr(doorCase.lineEnd, JoinCrLf(doorCase.config)));
    for (const auto& [name, content] : doorCase.dropFiles)
        tree.WriteDropFile(name, content);
    if (!doorCase.settingsFile.empty())
        WriteFile(tree.HostPath("vellamore.ini"), doorCase.settingsFile);
    if (doorCase.node == 0)
        return;
    if (doorCase.nodeFile) {
        MakeDirectories(tree.NodeDirectory(doorCase.node));
        WriteFile(tree.UserInfoPath(doorCase.node), LfOr(doorCase.lineEnd, JoinCrLf(CaseUserInfo())));
    }
    else
        MakeDirectories(tree.NodeDirectory(doorCase.node));
}

DosboxRun DosboxRunOf(const DoorCase& c, const BbsTree& tree)
{
    DosboxRun run;
    run.driveR = tree.root();
    run.arguments = c.arguments;
    run.environment = c.environment;
    run.keys = c.keys;
    if (c.ctrlC && c.caller) {
        // About two seconds after the last letter of the title's notice
        // shows: within the 3-second fade to black that follows the
        // title's second of reading.
        run.ctrlCRow = 1;
        run.ctrlCColumn = 60;
        run.ctrlCCharacter = 'l';
        run.ctrlCDelayTicks = 36;
        run.ctrlBreak = c.ctrlBreak;
    } else if (c.ctrlC) {
        // The last key typed, echoed after the prompt on row 2.
        run.ctrlCRow = 2;
        run.ctrlCColumn = static_cast<int>(std::string("\xFE Please enter your name: ").size() + c.keys.size());
        run.ctrlCCharacter = c.keys.back();
    }
    return run;
}

std::string HowItEnded(const CaseRun& run)
{
    if (run.timedOut)
        return "the run timed out\n";
    if (run.endingSignal != 0)
        return "ended by signal " + std::to_string(run.endingSignal) + " (" + strsignal(run.endingSignal) + ")\n";
    return "";
}

double TitleAfterQuery(const ScriptedCaller& caller)
{
    const double query = caller.ArrivalOf(RipQuery);
    const double title = caller.ArrivalOf(Title);
    return query >= 0 && title >= 0 ? title - query : -1;
}

std::string NodeFile(const BbsTree& tree, int node)
{
    const std::string lower = tree.UserInfoPath(node);
    if (FileExistsOnHost(lower))
        return ReadFile(lower);
    const std::string upper = tree.NodeDirectory(node) + "/USERINFO.DAT";
    return FileExistsOnHost(upper) ? ReadFile(upper) : "";
}

CaseRun RunDoorCase(const DoorCase& c, const CaseProgram& program)
{
    BbsTree tree;
    WriteCase(c, tree);
    std::unique_ptr<ScriptedCaller> caller;
    ProgramRun run = program(tree, c.arguments);
    run.fakeTime = "@2026-12-22 10:47:00";
    for (const auto& [name, value] : c.environment)
        run.environment[name] = value;
    if (c.caller) {
        std::vector<CallerStep> script = c.script;
        if (c.ctrlC) {
            const std::string drive = run.environment.at("VELLAMORE_DRIVE_R");
            // The title's fade to black begins a wait of 3 seconds: the
            // break is taken at the clear screen after it, as on DOS.
            script.push_back(CallerStep{"\x1b[0;30;40m", 0, "", [drive] {
                                            const int door = DoorOnDrive(drive);
                                            if (door > 0)
                                                kill(door, SIGINT);
                                        },
                                        false});
        }
        caller = ScriptedCaller::WaitingForTheDoor(script);
        run.environment["VELLAMORE_COM1"] = caller->Setting();
    }
    for (char ch : c.keys)
        run.standardInput.push_back(ch == '\r' ? '\n' : ch);
    if (c.ctrlC && !c.caller) {
        run.closeStandardInput = false;
        run.signal = SIGINT;
    }
    const ProgramResult result = RunVellamore(run);
    CaseRun seen;
    if (caller) {
        caller->Finish();
        seen.received = caller->Received();
        seen.titleAfterQuery = TitleAfterQuery(*caller);
    }
    seen.exitCode = result.exitCode;
    seen.timedOut = result.timedOut;
    seen.endingSignal = result.endingSignal;
    seen.standardOutput = result.standardOutput;
    seen.screen = tree.Screen();
    seen.userInfo = c.node != 0 ? NodeFile(tree, c.node) : "";
    seen.log = result.standardError;
    return seen;
}
