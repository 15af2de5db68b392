#pragma once
// The door in a session of its own whose controlling terminal is a pty, as
// a BBS's telnet server or a sysop's shell gives one: run in the terminal's
// foreground process group, or in a background one as `bbs &` or `timeout`
// runs it. The session's leader waits for the door as a shell does and
// sees it stop if job control stops it.
#include <csignal>
#include <string>
#include <vector>

struct SessionRun {
    std::vector<std::string> arguments;   // the program first
    std::vector<std::string> environment; // exactly these, "NAME=value" each
    bool background = false;
    // Standard error on the pty beside standard input and output (the
    // caller's line, as WWIV's STDIO mode has it), or on a pipe of its own.
    bool errorOnTerminal = false;
    // The terminal's tostop flag: a background write to it stops the writer.
    bool stopOnBackgroundWrite = false;
    // Standard input and output on a second pty, the caller's, while the
    // session's pty stays the door's controlling terminal, the sysop's.
    bool callerOnOwnPty = false;
};

struct SessionResult {
    bool ended = false;  // exited by itself
    int exitCode = -1;
    int stoppedBy = 0;   // the signal that stopped the door (it was then killed)
    std::string terminal; // every byte the door put on the pty
    std::string caller;   // every byte on the caller's own pty
    std::string standardError; // the pipe's, when standard error is not the pty
    std::string settingsBefore, settingsAfter; // the pty's termios, stty -g
};

SessionResult RunInPtySession(const SessionRun& run);
