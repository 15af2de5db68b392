#pragma once
// The controlling terminal: opened once, put into raw mode while the door
// runs, restored at every end (also on a fatal signal: life/end_signals.h).
#include <cstddef>

// Opens /dev/tty; false when the process has no controlling terminal.
bool TerminalOpen();
int TerminalFd();
void TerminalEnterRaw();
// Restores the mode and writes the restore text; safe in a signal handler.
void TerminalRestore();
// Bytes written to the terminal when it is restored (for instance to show
// the cursor again and reset colours). Kept by pointer; must stay valid.
void TerminalSetRestoreText(const char* text, std::size_t length);
