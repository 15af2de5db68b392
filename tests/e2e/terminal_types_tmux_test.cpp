// The local screen on terminals of every kind: each a terminal type of the
// test's own, compiled by tic into a TERMINFO folder of its own, named by
// TERM for a door in tmux. The bytes the door sent are read as they came and
// the pane as tmux shows them.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <string>
#include <vector>

#include "tests/support/bbs_tree.h"
#include "tests/support/door_call.h"
#include "tests/support/tmux_pane.h"

namespace {

// What every type here has: ECMA-48 sequences as tmux takes them.
const std::string CommonCapabilities = "\tclear=\\E[H\\E[2J, sgr0=\\E[0m, bold=\\E[1m, blink=\\E[5m, rev=\\E[7m,\n"
                                       "\tcivis=\\E[?25l, cnorm=\\E[?25h, am, xenl,\n";
const std::string Cup = "\tcup=\\E[%i%p1%d;%p2%dH,\n";
const std::string Colours256 = "\tcolors#256, pairs#65536, setaf=\\E[38;5;%p1%dm, setab=\\E[48;5;%p1%dm,\n";

struct TerminalKind {
    const char* name;
    std::string capabilities; // beyond CommonCapabilities
    std::string colourTerm;   // COLORTERM, empty: not set
    // What the door sends for the title's light green on black and the status
    // rows' black on light grey.
    std::string title;
    std::string status;
};

const std::string DirectTitle = "\x1b[0;38;2;85;255;85;48;2;0;0;0m";
const std::string DirectStatus = "\x1b[0;38;2;0;0;0;48;2;170;170;170m";

const std::vector<TerminalKind> Kinds = {
    {"24-bit colour by the RGB flag", Cup + Colours256 + "\tRGB,\n", "", DirectTitle, DirectStatus},
    {"24-bit colour by tmux's Tc flag", Cup + Colours256 + "\tTc,\n", "", DirectTitle, DirectStatus},
    {"24-bit colour by COLORTERM=truecolor", Cup + Colours256, "truecolor", DirectTitle, DirectStatus},
    {"24-bit colour by COLORTERM=24bit", Cup, "24bit", DirectTitle, DirectStatus},
    // Light green #55FF55 nearest #5FFF5F (83), black 16, light grey #A8A8A8 (248).
    {"256 colours", Cup + Colours256, "", "\x1b[0m\x1b[38;5;83m\x1b[48;5;16m", "\x1b[0m\x1b[38;5;16m\x1b[48;5;248m"},
    // Its cursor addressing is HVP, not CUP: the door moves by the type's own.
    {"16 colours, bright ones as 90 to 97",
     "\tcup=\\E[%i%p1%d;%p2%df,\n\tcolors#16, pairs#256,\n"
     "\tsetaf=\\E[%?%p1%{8}%<%t%p1%{30}%+%e%p1%{82}%+%;%dm,\n"
     "\tsetab=\\E[%?%p1%{8}%<%t%p1%{40}%+%e%p1%{92}%+%;%dm,\n",
     "", "\x1b[0m\x1b[92m\x1b[40m", "\x1b[0m\x1b[30m\x1b[47m"},
    {"8 colours, bright ones as bold", Cup + "\tcolors#8, pairs#64, setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm,\n", "",
     "\x1b[0m\x1b[1m\x1b[32m\x1b[40m", "\x1b[0m\x1b[30m\x1b[47m"},
    {"no colours", Cup, "", "\x1b[0m\x1b[1m", "\x1b[0m\x1b[7m"},
};

// A TERMINFO folder that holds the type `name`.
std::string CompileTerminalType(const TempDir& folder, const std::string& name, const std::string& capabilities)
{
    const std::string source = folder / "type.src";
    WriteFile(source, name + "|a terminal type of the tests,\n" + capabilities);
    const std::string terminfo = folder / "terminfo";
    const CommandResult compiled = RunCommand("tic -x -o '" + terminfo + "' '" + source + "' 2>&1");
    EXPECT_EQ(compiled.exitCode, 0) << compiled.output;
    return terminfo;
}

struct DoorOnTerminalType {
    BbsTree tree;
    TmuxPane pane;
    std::string raw = tree.HostPath("terminal-bytes");
    std::string exitFile = tree.HostPath("exit-code");

    void Start(const std::string& type, const std::string& terminfo, const std::string& colourTerm)
    {
        tree.WriteConfig({"GAP", "R:\\DROP", "SYSOP", "", "0"});
        tree.WriteUserInfo(1, {"JOHN SMITH", "SPRINGFIELD", "555-0142", "", "", "", "10:15", "20"});
        std::map<std::string, std::string> environment = {
            {"VELLAMORE_DRIVE_R", tree.root()}, {"TERM", type}, {"COLORTERM", colourTerm}};
        if (!terminfo.empty())
            environment["TERMINFO"] = terminfo;
        pane.StartDoor({.environment = environment,
                        .arguments = {tree.ConfigPath(), "/L"},
                        .afterwards = SaveExitCode(exitFile),
                        .rawOutput = raw},
                       tree.HostPath("run.sh"));
    }
};

void CheckKind(const TerminalKind& kind)
{
    SCOPED_TRACE(kind.name);
    const TempDir folder;
    const std::string terminfo = CompileTerminalType(folder, "vellamore-test", CommonCapabilities + kind.capabilities);
    DoorOnTerminalType run;
    run.Start("vellamore-test", terminfo, kind.colourTerm);
    ASSERT_TRUE(run.pane.WaitFor("Please enter your name:")) << run.pane.Plain();
    run.pane.Type("JOHN SMITH");
    ASSERT_TRUE(WaitForFile(run.exitFile)) << run.pane.Plain();
    EXPECT_EQ(ReadFile(run.exitFile), "0\n");
    const std::string bytes = ReadFile(run.raw);
    EXPECT_NE(bytes.find(kind.title + "      Vellamore 1.00"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(kind.status + " JOHN SMITH"), std::string::npos) << bytes;
    if (kind.title != DirectTitle) {
        EXPECT_EQ(bytes.find("38;2;"), std::string::npos) << "no 24-bit colour";
    }
    const std::string hvp = "\x1b[1;1f";
    EXPECT_EQ(bytes.find(hvp) != std::string::npos, kind.capabilities.find("%p2%df") != std::string::npos);
    EXPECT_EQ(run.pane.Format("#{alternate_on} #{cursor_flag}"), "0 1\n");
}

// The kinds side by side.
TEST(TerminalTypes, EachKindOfTerminalGetsTheColoursItCanShow)
{
    ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
    ASSERT_TRUE(ToolInstalled("tic")) << InstallHint("tic");
    std::vector<std::future<void>> runs;
    for (const TerminalKind& kind : Kinds)
        runs.push_back(std::async(std::launch::async, [&kind] { CheckKind(kind); }));
    for (auto& run : runs)
        run.get();
}

// A terminal that cannot move its cursor (dumb), or a type that terminfo
// does not know, shows no local screen: the door says why on one line and
// writes its messages on standard error, and leaves the terminal alone as
// a door that draws nothing does: the local logon has no keyboard, and its
// input ends at once.
TEST(TerminalTypes, ATerminalThatCannotMoveItsCursorGetsNoScreenAndOneLineWhy)
{
    ASSERT_TRUE(ToolInstalled("tmux")) << InstallHint("tmux");
    ASSERT_TRUE(ToolInstalled("tic")) << InstallHint("tic");
    struct Case {
        const char* type;
        bool ownType; // compiled into the test's folder
        std::string why;
    };
    const std::vector<Case> cases = {
        {"dumb", false, "vellamore: no local screen: TERM=dumb cannot move the cursor"},
        {"vellamore-glass", true, "vellamore: no local screen: TERM=vellamore-glass cannot move the cursor"},
        {"vellamore-nonesuch", false, "vellamore: no local screen: terminfo knows no TERM=vellamore-nonesuch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TempDir folder;
        const std::string terminfo =
            c.ownType ? CompileTerminalType(folder, c.type, "\tcols#80, lines#24, bel=^G, cr=\\r,\n") : "";
        DoorOnTerminalType run;
        run.Start(c.type, terminfo, "");
        ASSERT_TRUE(WaitForFile(run.exitFile)) << run.pane.Plain();
        EXPECT_EQ(ReadFile(run.exitFile), "0\n");
        const std::string plain = run.pane.Plain();
        ASSERT_EQ(plain.rfind(c.why + "\n", 0), 0u) << plain;
        EXPECT_EQ(plain.find("vellamore:", c.why.size()), std::string::npos) << "one line:\n" << plain;
        EXPECT_NE(plain.find("Please enter your name:"), std::string::npos) << "the messages on standard error\n"
                                                                            << plain;
        const std::string bytes = ReadFile(run.raw);
        EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << "no sequence reached the terminal:\n" << bytes;
        EXPECT_EQ(bytes.find("Vellamore 1.00"), std::string::npos) << "the door's screen is not drawn";
    }
}

} // namespace
