#include "tests/support/tmux_pane.h"

#include <array>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/support/run_program.h"

namespace {

// Bounds that only keep a broken run from hanging the test; nothing is timed.
constexpr auto Patience = std::chrono::seconds(60);
constexpr auto PollInterval = std::chrono::milliseconds(50);

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    std::array<char, 4096> buffer;
    size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    pclose(pipe);
    return output;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

} // namespace

std::string SaveExitCode(const std::string& exitFile) { return "echo $? > " + Quoted(exitFile); }

// A server of its own for each pane: one killed may still be going away
// when a test starts the next.
TmuxPane::TmuxPane()
{
    static std::atomic<int> panes{0};
    server_ = "vellamore-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++panes);
}

TmuxPane::~TmuxPane() { Tmux("kill-server"); }

bool LocaleInstalled(const std::string& locale)
{
    const locale_t found = newlocale(LC_CTYPE_MASK, locale.c_str(), static_cast<locale_t>(0));
    if (found == static_cast<locale_t>(0))
        return false;
    freelocale(found);
    return true;
}

void TmuxPane::StartDoor(const PaneDoor& door, const std::string& scriptPath)
{
    std::string command = "LC_ALL=" + Quoted(door.locale) + " ";
    // tmux takes 24-bit colour in its panes and reads it back as such; its
    // own terminal type (tmux-256color) does not say so, COLORTERM does.
    std::map<std::string, std::string> environment = {{"COLORTERM", "truecolor"}};
    for (const auto& [name, value] : door.environment)
        environment[name] = value;
    for (const auto& [name, value] : environment)
        command += name + "=" + Quoted(value) + " ";
    const std::vector<std::string> program =
        door.command.empty() ? DoorCommand() : door.command;
    for (std::size_t i = 0; i < program.size(); ++i)
        command += (i == 0 ? "" : " ") + Quoted(program[i]);
    for (const std::string& argument : door.arguments)
        command += " " + Quoted(argument);
    // With the bytes kept, the script waits until the pipe is in place.
    const std::string go = scriptPath + ".go";
    const std::string wait = door.rawOutput.empty() ? "" : "until [ -e " + Quoted(go) + " ]; do sleep 0.05; done\n";
    WriteFile(scriptPath,
              "#!/bin/sh\n" + wait + door.before + "\n" + command + "\n" + door.afterwards + "\nexec sleep 600\n");
    chmod(scriptPath.c_str(), 0755);
    // A server that did not come up on a busy machine is started again. The
    // script is read by sh, not executed itself: a tmux server that another
    // pane of this process started while the script was being written holds
    // it open for writing, and exec would fail on it (ETXTBSY).
    for (int attempt = 0; attempt < 3; ++attempt) {
        Tmux("-f /dev/null new-session -d -x " + std::to_string(door.columns) + " -y " + std::to_string(door.rows) +
             " -s door 'sh " + scriptPath + "'");
        if (Tmux("has-session -t door 2>/dev/null && echo up").find("up") != std::string::npos)
            break;
        std::this_thread::sleep_for(PollInterval);
    }
    if (door.rawOutput.empty())
        return;
    Tmux("pipe-pane -O -t door " + Quoted("cat > " + door.rawOutput));
    WriteFile(go, "go");
}

std::string TmuxPane::Capture() { return Tmux("capture-pane -p -e -t door"); }

std::string TmuxPane::Plain() { return Tmux("capture-pane -p -t door"); }

std::string TmuxPane::Format(const std::string& format) { return Tmux("display-message -p -t door '" + format + "'"); }

std::string TmuxPane::Cursor()
{
    const std::string place = Format("#{cursor_x},#{cursor_y}");
    const std::size_t comma = place.find(',');
    if (comma == std::string::npos)
        return place;
    return std::to_string(std::stoi(place.substr(0, comma)) + 1) + "," +
           std::to_string(std::stoi(place.substr(comma + 1)) + 1);
}

void TmuxPane::Resize(int columns, int rows)
{
    Tmux("resize-window -t door -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void TmuxPane::Type(const std::string& keys) { Tmux("send-keys -t door '" + keys + "' Enter"); }

void TmuxPane::Press(const std::string& keys) { Tmux("send-keys -t door " + keys); }

bool TmuxPane::WaitFor(const std::string& text)
{
    return WaitUntil([&] { return Plain().find(text) != std::string::npos; });
}

bool TmuxPane::WaitUntil(const std::function<bool()>& state)
{
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (state())
            return true;
        std::this_thread::sleep_for(PollInterval);
    }
    return false;
}

std::string TmuxPane::Tmux(const std::string& arguments)
{
    return RunCommand("tmux -L " + server_ + " " + arguments + " 2>/dev/null");
}

bool WaitForFile(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (FileExistsOnHost(path) && !ReadFile(path).empty())
            return true;
        std::this_thread::sleep_for(PollInterval);
    }
    return false;
}
