#pragma once
// `vellamore --check CONFIG [/L | IRQ]`: what a call with those arguments
// would read, printed for the sysop, with every problem and its mend.
// Nothing is written or locked and no line is opened.
#include <string>
#include <vector>

// Runs the check and ends the process: exit 0 when a call would work, 1
// otherwise.
[[noreturn]] void RunSetupCheck(const std::vector<std::string>& arguments);

// CheckingSetUp and NoteCallerSocketForCheck (os/process.h) are defined
// with the check.
#include "platform/virtual_pc/os/process.h"

// The start of a check (life/start.cpp): the arguments, the settings, the
// drives and the character set; no terminal, keyboard, signal or line.
// Returns the settings' error (empty when they are good) instead of ending.
std::string StartSetupCheck(const std::vector<std::string>& arguments);

// The socket a DOOR32.SYS handed over, as the check saw it.
struct CheckedCallerSocket {
    bool named = false;
    int handle = -1;
    bool telnet = false;
};
