#pragma once
// Shows the text-mode cell memory on the controlling terminal.

// Takes the terminal over for drawing: clears it and hides its cursor.
void TerminalViewStart(int fd);
// Redraws the cells and cursor that changed since the last refresh.
void TerminalViewRefresh();
// Leaves the last image on the terminal, with plain colours and the cursor
// shown on the line below it.
void TerminalViewStop();
// Rings the terminal's bell.
void TerminalViewBell();
