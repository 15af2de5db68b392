#pragma once
// The door on a real terminal: a tmux server of this test process with one
// 80 x 25 pane in which the door runs, read back as the sysop sees it.
#include <chrono>
#include <map>
#include <string>
#include <vector>

class TmuxPane {
public:
    TmuxPane();
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // Runs the door in the pane with `environment` and `arguments`; when it
    // ends, its exit code goes to `exitFile` and the pane stays open.
    // `scriptPath` is where the launching shell script is written.
    void StartDoor(const std::map<std::string, std::string>& environment, const std::vector<std::string>& arguments,
                   const std::string& scriptPath, const std::string& exitFile);

    // The pane's text with its colours (capture-pane -e), and without.
    std::string Capture();
    std::string Plain();
    // A tmux format (display-message) evaluated for the pane.
    std::string Format(const std::string& format);
    // Types the keys and Enter.
    void Type(const std::string& keys);
    // Polls until the plain pane text contains `text`; false after the patience bound.
    bool WaitFor(const std::string& text);

private:
    std::string Tmux(const std::string& arguments);
    std::string server_;
};

// Polls until the file exists and is not empty; false after the patience bound.
bool WaitForFile(const std::string& path);
