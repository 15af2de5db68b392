#pragma once
// The controlling terminal: opened once, put into raw mode while the door
// runs, restored at every end (also on a fatal signal: life/end_signals.h).
#include <cstddef>

// Opens /dev/tty; false when the process has no controlling terminal.
bool TerminalOpen();
int TerminalFd();
// Whether the door's process group is the terminal's foreground one. From
// a background group a read stops the door (SIGTTIN), and so does a change
// of the terminal's settings (SIGTTOU): the terminal is then not the door's.
bool TerminalInForeground();
void TerminalEnterRaw();
// Restores the mode and writes the restore text; safe in a signal handler.
void TerminalRestore();
// Bytes written to the terminal when it is restored (for instance to show
// the cursor again and reset colours). Kept by pointer; must stay valid.
void TerminalSetRestoreText(const char* text, std::size_t length);
