#pragma once
// Shows the text-mode cell memory on the controlling terminal.

// Takes the terminal over for drawing (alternate screen, cursor control).
void TerminalViewStart(int fd);
// Redraws the cells and cursor that changed since the last refresh.
void TerminalViewRefresh();
// Leaves the terminal as it was found.
void TerminalViewStop();
// Rings the terminal's bell.
void TerminalViewBell();
