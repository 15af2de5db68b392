// The text-mode cell memory of the host. The terminal view draws it; the
// dump writes it out at the end.
#include <cstdio>
#include <cstring>

#include "base/text_attribute.h"
#include "platform/host/pc/machine.h"
#include "platform/host/pc/video_memory.h"
#include "platform/host/terminal/terminal_view.h"
#include "platform/video.h"

namespace {

constexpr uint16_t BlankCell = PlainAttr << 8 | ' ';
constexpr uint16_t DefaultCursorShape = 0x0607;

VideoState video = [] {
    VideoState state{};
    for (uint16_t& cell : state.cells)
        cell = BlankCell;
    state.cursorShape = DefaultCursorShape;
    return state;
}();
bool viewActive = false;
bool changed = true;

} // namespace

const VideoState& HostVideo() { return video; }

// A test hook, declared in platform/host/test_hooks.h.
void HostVideoReset()
{
    for (uint16_t& cell : video.cells)
        cell = BlankCell;
    video.cursorColumn = 0;
    video.cursorRow = 0;
    video.cursorShape = DefaultCursorShape;
    changed = true;
}

void HostSetScreenViewActive(bool active)
{
    viewActive = active;
    changed = true;
}

void HostRefreshScreen()
{
    if (!viewActive || !changed)
        return;
    changed = false;
    TerminalViewRefresh();
}

bool HostWriteScreenDump(const char* path)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    unsigned char image[ScreenCells * 2];
    for (uint16_t i = 0; i < ScreenCells; ++i) {
        image[2 * i] = static_cast<unsigned char>(video.cells[i] & 0xFF);
        image[2 * i + 1] = static_cast<unsigned char>(video.cells[i] >> 8);
    }
    const bool written = std::fwrite(image, 1, sizeof image, file) == sizeof image;
    return std::fclose(file) == 0 && written;
}

uint16_t VideoReadCell(uint16_t index) { return index < ScreenCells ? video.cells[index] : 0; }

void VideoWriteCell(uint16_t index, uint16_t cell)
{
    if (index >= ScreenCells || video.cells[index] == cell)
        return;
    video.cells[index] = cell;
    changed = true;
}

void VideoCopyCells(uint16_t from, uint16_t to, uint16_t count)
{
    if (from + count > ScreenCells || to + count > ScreenCells || count == 0)
        return;
    std::memmove(&video.cells[to], &video.cells[from], count * sizeof video.cells[0]);
    changed = true;
}

void VideoSetCursor(uint8_t column, uint8_t row)
{
    if (column >= ScreenColumns || row >= ScreenRows)
        return;
    video.cursorColumn = column;
    video.cursorRow = row;
    changed = true;
}

void VideoGetCursor(uint8_t& column, uint8_t& row)
{
    column = video.cursorColumn;
    row = video.cursorRow;
}

uint16_t VideoGetCursorShape() { return video.cursorShape; }

void VideoSetCursorShape(uint16_t shape)
{
    video.cursorShape = shape;
    changed = true;
}

void VideoSetRetraceWait(bool) {}

void SoundBell()
{
    // The terminal view rings the terminal's bell; without one the bell is silent.
    if (viewActive)
        TerminalViewBell();
}
