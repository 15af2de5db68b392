// Every end from outside, at every stage of a run, with the door's
// controlling terminal on a pty: SIGINT, SIGTERM, SIGHUP, SIGQUIT and the
// caller's hang-up at the name prompt, while listening, while a pty waits
// for its caller, during the RIP probe's wait, the title and the give-back.
// After each the terminal's settings are what they were (stty -g), the exit
// code is the documented one, the shut-down ran once (the caller's last
// colour is one reset, the status rows are cleared) and the node file is the
// old or the new one as the stage says.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/support/bbs_tree.h"
#include "tests/support/door_call.h"
#include "tests/support/loopback.h"
#include "tests/support/process_waits.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_caller.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Stage { NamePrompt, Listening, PtyWaiting, RipWait, Title, GiveBack };
enum class Ending { Interrupt, Terminate, HangUpSignal, Quit, CallerHangsUp };

const char* StageName(Stage stage)
{
    switch (stage) {
    case Stage::NamePrompt:
        return "name prompt";
    case Stage::Listening:
        return "listening";
    case Stage::PtyWaiting:
        return "wait for a pty's caller";
    case Stage::RipWait:
        return "RIP wait";
    case Stage::Title:
        return "title";
    case Stage::GiveBack:
        return "give-back";
    }
    return "";
}

const char* EndingName(Ending ending)
{
    switch (ending) {
    case Ending::Interrupt:
        return "SIGINT";
    case Ending::Terminate:
        return "SIGTERM";
    case Ending::HangUpSignal:
        return "SIGHUP";
    case Ending::Quit:
        return "SIGQUIT";
    case Ending::CallerHangsUp:
        return "carrier drop";
    }
    return "";
}

int SignalOf(Ending ending)
{
    switch (ending) {
    case Ending::Interrupt:
        return SIGINT;
    case Ending::Terminate:
        return SIGTERM;
    case Ending::HangUpSignal:
        return SIGHUP;
    case Ending::Quit:
        return SIGQUIT;
    case Ending::CallerHangsUp:
        return 0;
    }
    return 0;
}

enum class NodeAfter { Old, New };

struct Case {
    Stage stage;
    Ending ending;
    int exitCode;
    NodeAfter node;
};

constexpr const char* FakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
const std::vector<std::string> OldNode = NumberedUserInfo("10:15", "20");
const std::vector<std::string> NewNode = NumberedUserInfo("10:15", "52");
// What the door's terminal shows at the local name prompt, and once a pty
// line is made (on standard error).
const std::string NamePrompt = "Please enter your name:";
const std::string PtyNamed = "vellamore: COM line on /dev/pts/";

std::string SttySettings(const std::string& terminal)
{
    return RunCommand("stty -g -F " + terminal).output;
}

// `stty -g` settings (input, output, control, local flags in hex, then the
// rest) with HUPCL taken out of the control flags.
std::string WithoutHangUpOnClose(const std::string& settings)
{
    const std::size_t first = settings.find(':');
    const std::size_t second = settings.find(':', first + 1);
    const std::size_t third = settings.find(':', second + 1);
    if (third == std::string::npos)
        return settings;
    const unsigned long control = std::stoul(settings.substr(second + 1, third - second - 1), nullptr, 16);
    char hex[24];
    std::snprintf(hex, sizeof hex, "%lx", control & ~static_cast<unsigned long>(HUPCL));
    return settings.substr(0, second + 1) + hex + settings.substr(third);
}

// A pty that is the door's controlling terminal: it starts the door on
// it, takes everything the door draws, and waits for the door's end.
class DoorTerminal {
public:
    DoorTerminal()
    {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            return;
        name_ = name;
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        fcntl(slave_, F_SETFD, FD_CLOEXEC);
    }
    ~DoorTerminal()
    {
        stop_.store(true);
        if (reader_.joinable())
            reader_.join();
        if (master_ >= 0)
            close(master_);
        if (slave_ >= 0)
            close(slave_);
    }

    bool Opened() const { return master_ >= 0; }
    const std::string& Name() const { return name_; }
    std::string Settings() const { return SttySettings(name_); }

    // Starts the door in a session of its own with this terminal as its
    // standard streams (standard error to /dev/null with `quietErrors`).
    pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, bool quietErrors)
    {
        const pid_t door = fork();
        if (door == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, STDIN_FILENO);
            dup2(slave_, STDOUT_FILENO);
            dup2(quietErrors ? open("/dev/null", O_WRONLY) : slave_, STDERR_FILENO);
            ExecProgram(arguments, environment);
        }
        Drain();
        return door;
    }

    // Takes everything written to the terminal, until it goes.
    void Drain()
    {
        reader_ = std::thread([this] {
            char buffer[4096];
            while (!stop_.load()) {
                pollfd entry{master_, POLLIN, 0};
                if (poll(&entry, 1, 50) <= 0)
                    continue;
                const ssize_t got = read(master_, buffer, sizeof buffer);
                if (got <= 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    continue;
                }
                const std::lock_guard<std::mutex> hold(seenLock_);
                seen_.append(buffer, static_cast<std::size_t>(got));
            }
        });
    }

    // Whether the door has written `text` to the terminal.
    bool Shows(const std::string& text) const
    {
        const std::lock_guard<std::mutex> hold(seenLock_);
        return seen_.find(text) != std::string::npos;
    }

    // The door's wait status; a door still running after `limit` is killed.
    static int WaitForEnd(pid_t door, std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;
        int status = 0;
        while (waitpid(door, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(door, SIGKILL);
                waitpid(door, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string name_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    mutable std::mutex seenLock_;
    std::string seen_;
};

struct Outcome {
    bool ended = false;
    int exitCode = -1;
    std::string sttyBefore;
    std::string sttyAfter;
    std::string received; // what the caller got
    bool callerConnected = false;
    bool acted = false;
};

// One run of the door on its own pty and BBS tree, ended from outside at
// `stage` by `ending`.
class PtyRun {
public:
    PtyRun(const Case& c) : case_(c) {}

    Outcome Run()
    {
        Outcome outcome;
        tree_.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
        tree_.WriteUserInfo(1, OldNode);
        tree_.WriteDropFile("DOOR.SYS", DoorSys(DoorSysCall{}));

        DoorTerminal terminal;
        if (!terminal.Opened())
            return outcome;
        outcome.sttyBefore = terminal.Settings();

        int listener = -1;
        uint16_t port = 0;
        std::string link;
        if (case_.stage == Stage::Listening) {
            port = FreeLoopbackPort();
            link = "listen:127.0.0.1:" + std::to_string(port);
        } else if (case_.stage == Stage::PtyWaiting) {
            link = "pty"; // nobody opens its other end
        } else if (case_.stage != Stage::NamePrompt) {
            listener = ListenOnLoopback(port);
            link = "tcp:127.0.0.1:" + std::to_string(port);
        }
        std::vector<std::string> arguments = {VELLAMORE_BINARY, tree_.ConfigPath()};
        if (case_.stage == Stage::NamePrompt)
            arguments.push_back("/L");
        std::vector<std::string> environment = {
            "PATH=/usr/bin:/bin",
            "TERM=xterm",
            "VELLAMORE_DRIVE_R=" + tree_.root(),
            "VELLAMORE_SCREEN_DUMP=" + tree_.ScreenDumpPath(),
            "FAKETIME=@2026-12-22 10:47:00",
            "FAKETIME_DONT_FAKE_MONOTONIC=1",
            "FAKETIME_NO_CACHE=1",
        };
        if (!link.empty())
            environment.push_back("VELLAMORE_COM1=" + link);
        if (case_.stage == Stage::GiveBack) {
            // The give-back lasts milliseconds: it waits at the create of
            // TNEW.DAT, which the call log shows, for the ending to come.
            environment.push_back(std::string("LD_PRELOAD=") + FILE_FAULT_SHIM + ":" + FakeTimeLibrary);
            environment.push_back("VELLAMORE_FAULT_DIR=" + tree_.NodeDirectory(1));
            environment.push_back("VELLAMORE_FAULT_LOG=" + callLog_);
            environment.push_back("VELLAMORE_FAULT=pause");
            environment.push_back("VELLAMORE_FAULT_AT=open TNEW.DAT");
        } else {
            environment.push_back(std::string("LD_PRELOAD=") + FakeTimeLibrary);
        }

        const pid_t door = terminal.Start(arguments, environment, false);
        std::atomic<bool> stop{false};
        std::thread caller([&] { Call(door, terminal, listener, port, outcome, stop); });
        const int status = DoorTerminal::WaitForEnd(door, std::chrono::seconds(40));
        outcome.ended = WIFEXITED(status);
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        stop.store(true);
        caller.join();
        outcome.sttyAfter = terminal.Settings();
        if (listener >= 0)
            close(listener);
        return outcome;
    }

    const BbsTree& tree() const { return tree_; }

private:
    void Act(pid_t door, int& line, Outcome& outcome)
    {
        outcome.acted = true;
        if (case_.ending == Ending::CallerHangsUp) {
            if (line >= 0)
                close(line);
            line = -1;
            return;
        }
        kill(door, SignalOf(case_.ending));
    }

    // The caller's side and the moment of the ending: once the door shows
    // the stage and sleeps in its wait there.
    void Call(pid_t door, const DoorTerminal& terminal, int listener, uint16_t port, Outcome& outcome,
              std::atomic<bool>& stop)
    {
        using namespace std::chrono_literals;
        int line = -1;
        if (listener >= 0) {
            pollfd waiting{listener, POLLIN, 0};
            while (!stop.load() && poll(&waiting, 1, 50) <= 0) {
            }
            if (stop.load())
                return;
            line = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            outcome.callerConnected = line >= 0;
        }
        while (!stop.load()) {
            if (line >= 0) {
                pollfd entry{line, POLLIN, 0};
                if (poll(&entry, 1, 20) > 0) {
                    char buffer[4096];
                    const ssize_t got = read(line, buffer, sizeof buffer);
                    if (got <= 0) {
                        close(line);
                        line = -1;
                    } else {
                        outcome.received.append(buffer, static_cast<std::size_t>(got));
                    }
                }
            } else {
                std::this_thread::sleep_for(20ms);
            }
            if (outcome.acted || !StageReached(terminal, port, outcome.received) || !SleepsInAWait(door))
                continue;
            if (case_.stage == Stage::Listening && case_.ending == Ending::CallerHangsUp) {
                // The caller is answered and hangs up at once.
                line = ConnectToLoopback(port);
                outcome.callerConnected = line >= 0;
            }
            Act(door, line, outcome);
        }
        if (line >= 0)
            close(line);
    }

    // Whether the door has reached the stage of the ending: the screen or
    // the line shows it, or the give-back's pause at the create of TNEW.DAT.
    bool StageReached(const DoorTerminal& terminal, uint16_t port, const std::string& received) const
    {
        switch (case_.stage) {
        case Stage::NamePrompt:
            return terminal.Shows(NamePrompt);
        case Stage::Listening:
            return LoopbackPortListening(port);
        case Stage::PtyWaiting:
            return terminal.Shows(PtyNamed);
        case Stage::RipWait:
            return received.find(RipQuery) != std::string::npos;
        case Stage::Title:
            // The whole title line: the door then waits for it to be read.
            return received.find(Title + Notice + LightGrey + "\r\n") != std::string::npos;
        case Stage::GiveBack:
            return ReadFile(callLog_).find(" open TNEW.DAT") != std::string::npos;
        }
        return false;
    }

    Case case_;
    BbsTree tree_;
    std::string callLog_ = tree_.HostPath("calls");
};

TEST(Signals, EveryEndAtEveryStageRunsTheShutdownOnceAndGivesTheTerminalBack)
{
    constexpr NodeAfter Old = NodeAfter::Old, New = NodeAfter::New;
    const std::vector<Case> cases = {
        {Stage::NamePrompt, Ending::Interrupt, 255, Old},
        {Stage::NamePrompt, Ending::Terminate, 143, Old},
        {Stage::NamePrompt, Ending::HangUpSignal, 0, Old},
        {Stage::NamePrompt, Ending::Quit, 131, Old},
        // No caller's line at the name prompt of a local run: nothing to drop.
        {Stage::Listening, Ending::Interrupt, 255, Old},
        {Stage::Listening, Ending::Terminate, 143, Old},
        {Stage::Listening, Ending::HangUpSignal, 0, Old},
        {Stage::Listening, Ending::Quit, 131, Old},
        {Stage::Listening, Ending::CallerHangsUp, 0, Old},
        {Stage::PtyWaiting, Ending::Interrupt, 255, Old},
        {Stage::PtyWaiting, Ending::Terminate, 143, Old},
        {Stage::PtyWaiting, Ending::HangUpSignal, 0, Old},
        {Stage::PtyWaiting, Ending::Quit, 131, Old},
        // A Ctrl-Break is taken at the next console output: the title's.
        {Stage::RipWait, Ending::Interrupt, 255, Old},
        {Stage::RipWait, Ending::Terminate, 143, Old},
        {Stage::RipWait, Ending::HangUpSignal, 0, Old},
        {Stage::RipWait, Ending::Quit, 131, Old},
        {Stage::RipWait, Ending::CallerHangsUp, 0, Old},
        // A carrier drop during the title does not stop the give-back.
        {Stage::Title, Ending::Interrupt, 255, Old},
        {Stage::Title, Ending::Terminate, 143, Old},
        {Stage::Title, Ending::HangUpSignal, 0, New},
        {Stage::Title, Ending::Quit, 131, Old},
        {Stage::Title, Ending::CallerHangsUp, 0, New},
        // The give-back finishes; its normal end is the one that counts.
        {Stage::GiveBack, Ending::Interrupt, 0, New},
        {Stage::GiveBack, Ending::Terminate, 0, New},
        {Stage::GiveBack, Ending::HangUpSignal, 0, New},
        {Stage::GiveBack, Ending::Quit, 0, New},
        {Stage::GiveBack, Ending::CallerHangsUp, 0, New},
    };
    std::vector<std::unique_ptr<PtyRun>> runs;
    std::vector<std::future<Outcome>> outcomes;
    for (const Case& c : cases) {
        runs.push_back(std::make_unique<PtyRun>(c));
        PtyRun* run = runs.back().get();
        outcomes.push_back(std::async(std::launch::async, [run] { return run->Run(); }));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Outcome outcome = outcomes[i].get();
        const BbsTree& tree = runs[i]->tree();
        SCOPED_TRACE(std::string(EndingName(c.ending)) + " at the " + StageName(c.stage));
        EXPECT_TRUE(outcome.acted);
        EXPECT_TRUE(outcome.ended) << "killed or still running";
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_FALSE(outcome.sttyBefore.empty());
        EXPECT_EQ(outcome.sttyAfter, outcome.sttyBefore) << "terminal settings";
        EXPECT_EQ(tree.UserInfoLines(1), c.node == NodeAfter::New ? NewNode : OldNode);
        EXPECT_FALSE(FileExistsOnHost(tree.TempFilePath(1)));
        // A listening line and a pty wait once the drop file is read, with
        // the screen up, and every end clears its status rows.
        const ScreenImage screen = tree.Screen();
        EXPECT_TRUE(screen.valid());
        if (screen.valid()) {
            EXPECT_TRUE(screen.RowBlank(24, 7));
            EXPECT_TRUE(screen.RowBlank(25, 7));
        }
        // A caller still on the line at the end got the colour reset once.
        const bool lineUpAtTheEnd = outcome.callerConnected && c.ending != Ending::CallerHangsUp &&
                                    c.ending != Ending::HangUpSignal && c.stage != Stage::Listening &&
                                    c.stage != Stage::PtyWaiting;
        if (lineUpAtTheEnd) {
            const std::string& got = outcome.received;
            EXPECT_TRUE(got.size() >= LightGrey.size() && got.compare(got.size() - LightGrey.size(), LightGrey.size(), LightGrey) == 0)
                << ::testing::PrintToString(got);
            EXPECT_EQ(got.find(LightGrey + LightGrey), std::string::npos) << ::testing::PrintToString(got);
        }
    }
}

// The caller on standard I/O that is a terminal (the stdio link puts it in
// raw mode), the sysop's terminal in local mode, and a serial device as the
// caller's line (a pty here): an ending signal, a crash and a normal end
// all leave the terminal as it was. The device, which starts with HUPCL on,
// is given back with it off, so that its close leaves DTR up for the BBS.
TEST(Signals, EveryEndingSignalGivesBackATerminalTheLinkOrTheScreenChanged)
{
    enum class Line { StdioLink, LocalScreen, TtyLink };
    struct TerminalCase {
        const char* name;
        Line line;
        int signal;   // 0: the door runs to its end
        int exitCode; // -1: killed by the signal
    };
    const std::vector<TerminalCase> cases = {
        {"stdio link, SIGTERM", Line::StdioLink, SIGTERM, 143},
        {"stdio link, SIGQUIT", Line::StdioLink, SIGQUIT, 131},
        {"stdio link, SIGHUP", Line::StdioLink, SIGHUP, 0},
        {"stdio link, SIGABRT", Line::StdioLink, SIGABRT, -1},
        {"stdio link, SIGSEGV", Line::StdioLink, SIGSEGV, -1},
        {"local screen, SIGABRT", Line::LocalScreen, SIGABRT, -1},
        {"local screen, SIGSEGV", Line::LocalScreen, SIGSEGV, -1},
        {"local screen, SIGHUP", Line::LocalScreen, SIGHUP, 0},
        {"tty link, normal end", Line::TtyLink, 0, 0},
        {"tty link, SIGTERM", Line::TtyLink, SIGTERM, 143},
        {"tty link, SIGHUP", Line::TtyLink, SIGHUP, 0},
        {"tty link, SIGSEGV", Line::TtyLink, SIGSEGV, -1},
    };
    auto run = [](const TerminalCase& c) {
        BbsTree tree;
        tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
        tree.WriteUserInfo(1, OldNode);
        tree.WriteDropFile("DOOR.SYS", DoorSys(DoorSysCall{}));
        DoorTerminal terminal;
        DoorTerminal device;
        ASSERT_TRUE(terminal.Opened() && device.Opened());
        // A serial port often starts with HUPCL on; a pty does not.
        if (c.line == Line::TtyLink)
            ASSERT_EQ(RunCommand("stty -F " + device.Name() + " hupcl").exitCode, 0);
        const std::string before = terminal.Settings();
        const std::string deviceBefore = device.Settings();
        if (c.line == Line::TtyLink)
            ASSERT_NE(WithoutHangUpOnClose(deviceBefore), deviceBefore) << "the device has HUPCL on";
        std::vector<std::string> arguments = {VELLAMORE_BINARY, tree.ConfigPath()};
        if (c.line == Line::LocalScreen)
            arguments.push_back("/L");
        std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TERM=xterm", "VELLAMORE_DRIVE_R=" + tree.root()};
        if (c.line == Line::StdioLink)
            environment.push_back("VELLAMORE_COM1=stdio");
        if (c.line == Line::TtyLink)
            environment.push_back("VELLAMORE_COM1=tty:" + device.Name());
        const pid_t door = terminal.Start(arguments, environment, true);
        // The caller's side of the device, read and never answering.
        if (c.line == Line::TtyLink)
            device.Drain();
        if (c.signal != 0) {
            // During the probe's wait (a link) or at the name prompt.
            const DoorTerminal& shows = c.line == Line::TtyLink ? device : terminal;
            const std::string& stage = c.line == Line::LocalScreen ? NamePrompt : RipQuery;
            EXPECT_TRUE(WaitUntil([&] { return shows.Shows(stage) && SleepsInAWait(door); }))
                << c.name << ": the door never waited at its first stage";
            // The device is the door's own from here on: the door has set it up.
            if (c.line == Line::TtyLink) {
                EXPECT_NE(device.Settings(), deviceBefore) << c.name << ": the door never set up the device";
            }
            kill(door, c.signal);
        }
        const int status = DoorTerminal::WaitForEnd(door, std::chrono::seconds(30));
        const std::string after = terminal.Settings();
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode) << c.name;
        if (c.exitCode < 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.name;
        }
        EXPECT_FALSE(before.empty()) << c.name;
        EXPECT_EQ(after, before) << c.name << ": terminal settings";
        EXPECT_EQ(device.Settings(), WithoutHangUpOnClose(deviceBefore)) << c.name << ": the device's settings";
        // Only a run to its end gives the time back (at the clock's time: no fake one here).
        if (c.signal == 0)
            EXPECT_NE(tree.UserInfoLines(1), OldNode) << c.name;
        else
            EXPECT_EQ(tree.UserInfoLines(1), OldNode) << c.name;
    };
    std::vector<std::future<void>> runs;
    for (const TerminalCase& c : cases)
        runs.push_back(std::async(std::launch::async, run, c));
    for (auto& r : runs)
        r.get();
}

} // namespace
