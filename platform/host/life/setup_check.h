#pragma once
// `vellamore --check CONFIG [/L | IRQ]`: what a call with those arguments
// would read, printed for the sysop, with every problem and its mend.
// Nothing is written or locked and no line is opened.
#include <string>
#include <vector>

// Runs the check and ends the process: exit 0 when a call would work, 1
// otherwise.
[[noreturn]] void RunSetupCheck(const std::vector<std::string>& arguments);

// True while the check runs: the caller's line is looked at, not taken.
bool CheckingSetUp();

// The socket a DOOR32.SYS handed over, as the check saw it.
struct CheckedCallerSocket {
    bool named = false;
    int handle = -1;
    bool telnet = false;
};
void NoteCallerSocketForCheck(int handle, bool telnet);
