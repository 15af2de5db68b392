// The examples as a sysop tries them: the tiny BBS of examples/ takes a
// telnet caller and runs the door with the example's configuration.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/bbs_tree.h"
#include "tests/support/door_call.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_caller.h"
#include "tests/support/tmux_pane.h"

namespace {

struct TinyBbsRun {
    CommandResult bbs;
    std::string received;
};

// Runs examples/tiny-bbs.py in `mode` from `examples` with the door
// `door`, and a caller who dials it and answers the RIP query.
TinyBbsRun CallTheTinyBbs(const std::string& examples, const std::string& mode, const std::string& door)
{
    auto caller = ScriptedCaller::DialingTheDoor({Answer("RIPSCRIP015410")});
    const std::string command = "env -u VELLAMORE_COM1 VELLAMORE_SCREEN=none python3 " + examples + "/tiny-bbs.py " +
                                mode + " --port " + std::to_string(ListenPort(caller->Setting())) + " --door " + door;
    TinyBbsRun run;
    run.bbs = RunCommand(command);
    caller->Finish();
    run.received = caller->Received();
    return run;
}

int Line8(const std::string& output, const std::string& when)
{
    std::smatch match;
    if (!std::regex_search(output, match, std::regex("Line 8 " + when + ": (-?[0-9]+)")))
        return -1;
    return std::stoi(match[1]);
}

// The caller gets the whole call and the node 25 minutes more (26 when a
// minute turns over while the tiny BBS starts the door).
void ExpectAWholeCallWithTheTimeGivenBack(const TinyBbsRun& run, const std::string& name)
{
    EXPECT_EQ(run.bbs.exitCode, 0) << name << ": " << run.bbs.output;
    EXPECT_NE(run.bbs.output.find("Door exit code: 0"), std::string::npos) << name << ": " << run.bbs.output;
    EXPECT_EQ(run.received, TelnetOpening + AnsiCall()) << name;
    const int before = Line8(run.bbs.output, "before"), after = Line8(run.bbs.output, "after");
    EXPECT_EQ(before, 20) << name << ": " << run.bbs.output;
    EXPECT_TRUE(after == before + 25 || after == before + 26) << name << ": " << run.bbs.output;
}

class EachExample : public ::testing::TestWithParam<std::string> {};

TEST_P(EachExample, TheTinyBbsGivesItsTelnetCallerTheWholeCallAndTheNodeItsTime)
{
    const TinyBbsRun run = CallTheTinyBbs(std::string(VELLAMORE_SOURCE_DIR) + "/examples", GetParam(), VELLAMORE_BINARY);
    ExpectAWholeCallWithTheTimeGivenBack(run, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Examples, EachExample, ::testing::Values("door32", "stdio"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The node's user-information file of a tree that DOS has rewritten (DOS
// writes the name in capitals).
std::string DosUserInfo(const std::string& nodeDirectory)
{
    for (const char* name : {"/USERINFO.DAT", "/userinfo.dat"})
        if (FileExistsOnHost(nodeDirectory + name))
            return ReadFile(nodeDirectory + name);
    return "";
}

// DOSBox takes the time of day from the host when it starts: the caller
// logged on 25 minutes before that.
void LogOnTwentyFiveMinutesAgo(const std::string& userInfo)
{
    std::vector<std::string> lines = SplitCrLf(ReadFile(userInfo));
    const std::time_t logon = std::time(nullptr) - 25 * 60;
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", std::localtime(&logon));
    lines.at(6) = text;
    WriteFile(userInfo, JoinCrLf(lines));
}

TEST(Examples, TheDosBbsInDosboxGivesItsCallerTheWholeCallAndTheNodeItsTime)
{
    const TempDir work;
    const std::string examples = std::string(VELLAMORE_SOURCE_DIR) + "/examples";
    std::filesystem::copy(examples + "/dosbox", work / "dosbox", std::filesystem::copy_options::recursive);
    std::filesystem::copy(examples + "/r", work / "r", std::filesystem::copy_options::recursive);
    std::filesystem::copy(VELLAMORE_DOS_PROGRAM, work / "dosbox/VELLAMOR.COM");
    const std::string node = work / "r/wc30/wcwork/node1";
    LogOnTwentyFiveMinutesAgo(node + "/userinfo.dat");
    MakeDirectories(work / "home");

    auto caller = ScriptedCaller::WaitingForTheDoor({Answer("RIPSCRIP015410")});
    const std::string port = std::to_string(ListenPort(caller->Setting()));
    const std::string config = ReadFile(work / "dosbox/dosbox.conf");
    ASSERT_NE(config.find("port:2323 "), std::string::npos);
    WriteFile(work / "dosbox/dosbox.conf", std::regex_replace(config, std::regex("port:2323 "), "port:" + port + " "));

    const std::string log = work / "dosbox.log";
    const pid_t dosbox = fork();
    if (dosbox == 0) {
        const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        if (chdir((work / "dosbox").c_str()) != 0)
            _exit(126);
        setenv("HOME", (work / "home").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execlp("dosbox", "dosbox", "-conf", "dosbox.conf", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The BBS stays at its prompt after the call: the run is over once the
    // door's last byte, the colour reset of its shut-down, has arrived.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (caller->Received() != AnsiCall() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(dosbox, SIGKILL);
    waitpid(dosbox, nullptr, 0);
    caller->Finish();

    EXPECT_EQ(caller->Received(), AnsiCall()) << ReadFile(log);
    const std::vector<std::string> lines = SplitCrLf(DosUserInfo(node));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_TRUE(lines[7] == "45" || lines[7] == "46") << "line 8: " << lines[7];
}

// The settings the program reads: every "VELLAMORE_..." text in the Linux
// platform's sources (a prefix where the name goes on with a letter or digit).
std::set<std::string> SettingsTheProgramReads()
{
    std::set<std::string> names;
    const std::regex setting("\"(VELLAMORE_[A-Z0-9_]*)\"");
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(VELLAMORE_SOURCE_DIR) + "/platform")) {
        if (entry.path().extension() != ".cpp")
            continue;
        const std::string source = ReadFile(entry.path().string());
        for (auto match = std::sregex_iterator(source.begin(), source.end(), setting); match != std::sregex_iterator();
             ++match)
            names.insert((*match)[1]);
    }
    return names;
}

// make demo on a terminal: the door draws its screen (and clears the
// terminal for it), and the lines that say what it did come after its end,
// below the image it left.
TEST(Demo, ShowsLine8BeforeAndAfterOnceTheDoorHasEnded)
{
    ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
    const TempDir work;
    TmuxPane pane;
    pane.StartDoor({.command = {"bash", std::string(VELLAMORE_SOURCE_DIR) + "/tools/demo.sh", VELLAMORE_BINARY}},
                   work / "run.sh");
    ASSERT_TRUE(pane.WaitFor("Please enter your name:")) << pane.Plain();
    pane.Type("JOHN SMITH");
    ASSERT_TRUE(pane.WaitFor("Line 8 after:")) << pane.Plain();
    const std::string plain = pane.Plain();
    const std::size_t before = plain.find("Line 8 before: 20\n");
    // 20 and the 25 minutes since the logon, or 26 when a minute began
    // between the demo's logon time and the door's give-back.
    std::size_t after = plain.find("Line 8 after:  45\n");
    if (after == std::string::npos)
        after = plain.find("Line 8 after:  46\n");
    EXPECT_NE(before, std::string::npos) << plain;
    EXPECT_NE(after, std::string::npos) << plain;
    EXPECT_LT(before, after) << plain;
    EXPECT_NE(plain.find("Exit code: 0\n"), std::string::npos) << plain;
}

TEST(DebianPackage, InstallsShowsItsManualPageAndRunsTheDoor32Example)
{
    const TempDir work;
    const std::string build = std::filesystem::path(VELLAMORE_BINARY).parent_path().string();
    const CommandResult packed = RunCommand("cpack -G DEB -B " + work / "package" + " --config " + build +
                                            "/CPackConfig.cmake");
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    const std::string deb = work / "package/vellamore_1.00_amd64.deb";
    ASSERT_TRUE(FileExistsOnHost(deb)) << packed.output;

    const CommandResult lintian = RunCommand("lintian --fail-on error " + deb);
    EXPECT_EQ(lintian.exitCode, 0) << lintian.output;
    EXPECT_EQ(lintian.output.find("\nE: "), std::string::npos) << lintian.output;
    const CommandResult depends = RunCommand("dpkg-deb -f " + deb + " Depends");
    EXPECT_NE(depends.output.find("libc6"), std::string::npos) << depends.output;
    // The C++ run-time is linked in: the program needs no libstdc++6 or libgcc-s1.
    EXPECT_EQ(depends.output.find("libstdc++6"), std::string::npos) << depends.output;
    EXPECT_EQ(depends.output.find("libgcc"), std::string::npos) << depends.output;
    // The dependencies resolve on this machine, as they would on a clean one.
    const CommandResult resolves = RunCommand("apt-get -s install " + deb);
    EXPECT_EQ(resolves.exitCode, 0) << resolves.output;

    const std::string root = work / "root", admin = work / "admin";
    MakeDirectories(root);
    MakeDirectories(admin + "/updates");
    MakeDirectories(admin + "/info");
    WriteFile(admin + "/status", "");
    const CommandResult installed = RunCommand("dpkg --instdir=" + root + " --admindir=" + admin +
                                               " --force-depends --force-not-root -i " + deb);
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    const std::string program = root + "/usr/bin/vellamore";
    EXPECT_EQ(access(program.c_str(), X_OK), 0);

    const CommandResult page =
        RunCommand("MANWIDTH=80 man --warnings -l " + root + "/usr/share/man/man1/vellamore.1.gz");
    EXPECT_EQ(page.exitCode, 0) << page.output;
    EXPECT_EQ(page.output.find("warning"), std::string::npos) << page.output;
    for (const char* part : {"vellamore - BBS door", "SYNOPSIS", "OPTIONS", "CONFIGURATION FILE", "DOOR32.SYS",
                             "ENVIRONMENT", "EXIT STATUS", "FILES", "USERINFO.DAT", "TNEW.DAT", "EXAMPLES"})
        EXPECT_NE(page.output.find(part), std::string::npos) << part;
    const std::set<std::string> settings = SettingsTheProgramReads();
    EXPECT_GE(settings.size(), 4u);
    for (const std::string& setting : settings)
        EXPECT_NE(page.output.find(setting), std::string::npos) << setting << " is not in the manual page";

    const std::string examples = root + "/usr/share/doc/vellamore/examples";
    const TinyBbsRun run = CallTheTinyBbs(examples, "door32", program);
    ExpectAWholeCallWithTheTimeGivenBack(run, "the installed DOOR32 example");
}

} // namespace
