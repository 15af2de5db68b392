// The text-mode cell memory of the virtual PC.
#include "platform/virtual_pc/pc/video_memory.h"

#include <cstdio>
#include <cstring>

#include "base/text_attribute.h"

namespace {

constexpr uint16_t BlankCell = MakeCell(' ', PlainAttr);
constexpr uint16_t DefaultCursorShape = 0x0607;

VideoState video = [] {
    VideoState state{};
    for (uint16_t& cell : state.cells)
        cell = BlankCell;
    state.cursorShape = DefaultCursorShape;
    return state;
}();
bool changed = true;

} // namespace

const VideoState& VideoMemoryState() { return video; }

void VideoMemoryReset()
{
    for (uint16_t& cell : video.cells)
        cell = BlankCell;
    video.cursorColumn = 0;
    video.cursorRow = 0;
    video.cursorShape = DefaultCursorShape;
    changed = true;
}

bool VideoMemoryTakeChange()
{
    const bool was = changed;
    changed = false;
    return was;
}

bool VideoMemoryWriteDump(const char* path)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    unsigned char image[ScreenCells * 2];
    for (uint16_t i = 0; i < ScreenCells; ++i) {
        image[2 * i] = CellCharacter(video.cells[i]);
        image[2 * i + 1] = CellAttribute(video.cells[i]);
    }
    const bool written = std::fwrite(image, 1, sizeof image, file) == sizeof image;
    return std::fclose(file) == 0 && written;
}

uint16_t VideoMemoryReadCell(uint16_t index) { return index < ScreenCells ? video.cells[index] : 0; }

void VideoMemoryWriteCell(uint16_t index, uint16_t cell)
{
    if (index >= ScreenCells || video.cells[index] == cell)
        return;
    video.cells[index] = cell;
    changed = true;
}

namespace {

// A run is stored whole and marked changed once: when the memory has changed
// since the view last looked, the cells are just stored; otherwise they are
// compared on the way, so that a run that changes nothing marks nothing.
template <typename CellAt>
void StoreRun(uint16_t index, uint16_t count, CellAt cellAt)
{
    if (index > ScreenCells || count > ScreenCells - index)
        return;
    uint16_t* cells = &video.cells[index];
    if (changed) {
        for (uint16_t i = 0; i < count; ++i)
            cells[i] = cellAt(i);
        return;
    }
    uint16_t difference = 0;
    for (uint16_t i = 0; i < count; ++i) {
        difference |= static_cast<uint16_t>(cells[i] ^ cellAt(i));
        cells[i] = cellAt(i);
    }
    changed = difference != 0;
}

// A short run (the most a door writes between two sequences) is stored in
// one step of eight cells at once: eight characters read, made cells, and
// put in place of the old cells where the run reaches, so that the run's
// length takes no decision.
constexpr uint16_t ShortRun = VideoTextReadAhead;
using CharLanes = uint8_t __attribute__((vector_size(ShortRun)));
using CellLanes = uint16_t __attribute__((vector_size(ShortRun * sizeof(uint16_t))));
constexpr CellLanes LaneNumbers = {0, 1, 2, 3, 4, 5, 6, 7};
static_assert(sizeof LaneNumbers / sizeof LaneNumbers[0] == ShortRun);

void StoreShortText(uint16_t index, const uint8_t* chars, uint16_t count, uint8_t attribute)
{
    CharLanes text;
    std::memcpy(&text, chars, sizeof text);
    const CellLanes fresh = __builtin_convertvector(text, CellLanes) | MakeCell(0, attribute);
    CellLanes old;
    std::memcpy(&old, &video.cells[index], sizeof old);
    const CellLanes inRun = LaneNumbers < count;
    const CellLanes kept = (fresh & inRun) | (old & ~inRun);
    std::memcpy(&video.cells[index], &kept, sizeof kept);
    const CellLanes differ = kept ^ old;
    uint64_t halves[2];
    static_assert(sizeof halves == sizeof differ);
    std::memcpy(halves, &differ, sizeof halves);
    changed = changed || (halves[0] | halves[1]) != 0;
}

} // namespace

void VideoMemoryWriteText(uint16_t index, const uint8_t* chars, uint16_t count, uint8_t attribute)
{
    if (count <= ShortRun && index <= ScreenCells - ShortRun) {
        StoreShortText(index, chars, count, attribute);
        return;
    }
    StoreRun(index, count, [&](uint16_t i) { return MakeCell(chars[i], attribute); });
}

void VideoMemoryFillCells(uint16_t index, uint16_t cell, uint16_t count)
{
    StoreRun(index, count, [&](uint16_t) { return cell; });
}

void VideoMemoryCopyCells(uint16_t from, uint16_t to, uint16_t count)
{
    if (from + count > ScreenCells || to + count > ScreenCells || count == 0)
        return;
    std::memmove(&video.cells[to], &video.cells[from], count * sizeof video.cells[0]);
    changed = true;
}

void VideoMemorySetCursor(uint8_t column, uint8_t row)
{
    if (column >= ScreenColumns || row >= ScreenRows)
        return;
    video.cursorColumn = column;
    video.cursorRow = row;
    changed = true;
}

void VideoMemorySetCursorShape(uint16_t shape)
{
    video.cursorShape = shape;
    changed = true;
}
