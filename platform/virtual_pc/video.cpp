// The text screen of the core on the virtual PC: its video memory
// (pc/video_memory.h), which the sysop's view shows (os/sysop_console.h).
#include "platform/video.h"

#include "platform/virtual_pc/pc/video_memory.h"
#include "platform/virtual_pc/os/sysop_console.h"

uint16_t VideoReadCell(uint16_t index) { return VideoMemoryReadCell(index); }

// Nothing is drawn from here: the write goes to video memory, and the view copies the cells out at
// its next update.
void VideoWriteCell(uint16_t index, uint16_t cell) { VideoMemoryWriteCell(index, cell); }

void VideoWriteText(uint16_t index, const uint8_t* chars, uint16_t count, uint8_t attribute)
{
    VideoMemoryWriteText(index, chars, count, attribute);
}

void VideoFillCells(uint16_t index, uint16_t cell, uint16_t count) { VideoMemoryFillCells(index, cell, count); }

void VideoCopyCells(uint16_t from, uint16_t to, uint16_t count) { VideoMemoryCopyCells(from, to, count); }

void VideoSetCursor(uint8_t column, uint8_t row) { VideoMemorySetCursor(column, row); }

void VideoGetCursor(uint8_t& column, uint8_t& row)
{
    column = VideoMemoryState().cursorColumn;
    row = VideoMemoryState().cursorRow;
}

// The high byte is the cursor's first scan line and the low byte its last, as the console view
// splits them.
uint16_t VideoGetCursorShape() { return VideoMemoryState().cursorShape; }

void VideoSetCursorShape(uint16_t shape) { VideoMemorySetCursorShape(shape); }

// The setting is ignored, whichever value comes.
void VideoSetRetraceWait(bool) {}

// A bell leaves no trace in video memory, so it goes straight to the view, which on the Windows
// console drops it while not showing.
void SoundBell() { SysopScreenBell(); }
