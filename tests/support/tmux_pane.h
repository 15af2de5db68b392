#pragma once
// The door on a real terminal: a tmux server of this test process with one
// pane (80 x 25 unless told) in which the door runs, read back as the sysop
// sees it. tmux reads what a pane writes as UTF-8; the bytes as written are
// kept too when asked for (for a terminal of another character set).
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The door as a pane runs it: a shell script with the door's environment and
// arguments between shell lines of its own.
struct PaneDoor {
    // The program and what comes before the arguments (a launcher such as
    // Wine); empty: the Linux door (DoorCommand).
    std::vector<std::string> command{};
    std::map<std::string, std::string> environment{};
    std::vector<std::string> arguments{};
    std::string before{};     // shell lines ahead of the door
    std::string afterwards{}; // shell lines after it; $? is the door's exit code
    int rows = 25;
    int columns = 80;
    // The door's locale (LC_ALL).
    std::string locale = "C.UTF-8";
    // A file that receives every byte the door's pane is sent, from its start.
    std::string rawOutput{};
};

// Whether the C library has the locale (tools/install-deps.sh makes them).
bool LocaleInstalled(const std::string& locale);

// The shell line that saves the door's exit code in `exitFile`.
std::string SaveExitCode(const std::string& exitFile);

class TmuxPane {
public:
    TmuxPane();
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // Writes the door's script to `scriptPath` and runs it in a pane of the
    // door's size; the pane stays open after the door ends.
    void StartDoor(const PaneDoor& door, const std::string& scriptPath);

    // The pane's text with its colours (capture-pane -e), and without.
    std::string Capture();
    std::string Plain();
    // A tmux format (display-message) evaluated for the pane.
    std::string Format(const std::string& format);
    // The cursor's column and row in the pane, 1-based, as "column,row".
    std::string Cursor();
    // Gives the pane a new size, as a sysop's resize of the terminal does.
    void Resize(int columns, int rows);
    // Types the keys and Enter.
    void Type(const std::string& keys);
    // Keys by tmux's names (C-c, Left, F1), without Enter.
    void Press(const std::string& keys);
    // Polls until the plain pane text contains `text`; false after the patience bound.
    bool WaitFor(const std::string& text);
    // Polls until `state` holds; false after the patience bound.
    bool WaitUntil(const std::function<bool()>& state);

private:
    std::string Tmux(const std::string& arguments);
    std::string server_;
};

// Polls until the file exists and is not empty; false after the patience bound.
bool WaitForFile(const std::string& path);
