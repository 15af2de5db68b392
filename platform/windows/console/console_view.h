#pragma once
// Shows the PC model's text-mode cell memory (pc/video_memory.h) on the
// Windows console: the cells at the top left of the console's window, in
// code page 437's glyphs and the PC's colours, which are the console's own
// attribute bits; the cursor where the PC has it.

// Takes the console over for drawing; false when standard output is no console.
bool ConsoleViewStart();
bool ConsoleViewShowing();
// Redraws when the view shows and the cell memory changed since.
void ConsoleViewUpdate();
// Leaves the last image on the console, with the cursor where the door
// left it and shown as before.
void ConsoleViewStop();
// Rings the console's bell.
void ConsoleViewBell();
