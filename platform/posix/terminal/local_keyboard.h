#pragma once
// The local keyboard: the controlling terminal in raw mode, or standard
// input when it is no terminal and no link uses it. Ctrl-C (SIGINT) is
// Ctrl-Break. What the terminal sends goes through the key decoder; standard
// input gives its bytes as they are, as a DOS redirection would.
#include <cstdint>

#include "platform/virtual_pc/os/sysop_console.h"

// Where the keyboard reads from; -1: there is none.
void KeyboardUse(int fd, bool isTerminal);
void KeyboardInstallBreakHandler();
// A Ctrl-Break waits to be taken (the host's own waits look at it).
bool KeyboardBreakPending();
// As if Ctrl-C had been pressed.
void KeyboardNoteBreak();
// KeyboardReadOn (os/sysop_console.h) gives Again when a signal came, or a
// sequence was decoded in part or given up.
