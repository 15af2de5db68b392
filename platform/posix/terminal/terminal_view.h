#pragma once
// Shows the virtual PC's text-mode cell memory (pc/video_memory.h) on the
// controlling terminal.
#include "platform/posix/terminal/terminal_capabilities.h"

// Takes the terminal over for drawing: clears it and hides its cursor. The
// sequences are the ones `terminal` has (terminal_capabilities.h).
void TerminalViewStart(int fd, const TerminalCapabilities& terminal = AnsiDirectColourTerminal());
// Between start and stop.
bool TerminalViewShowing();
// Redraws the cells and cursor that changed since the last refresh.
void TerminalViewRefresh();
// Redraws when the view shows and the cell memory or the terminal's size
// changed since.
void TerminalViewUpdate();
// A resize came that the view has not drawn yet.
bool TerminalViewResizePending();
// Leaves the last image on the terminal, with plain colours and the cursor
// shown in column 1 of the row that shows PC row 24.
void TerminalViewStop();
// Rings the terminal's bell.
void TerminalViewBell();
