#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/virtual_pc/pc/video_memory.h"

namespace {

constexpr uint8_t TextAttribute = 0x1E;

// Every cell a character and attribute of its own, so that a store that
// reaches one cell too far shows.
void FillWithPattern()
{
    VideoMemoryReset();
    for (uint16_t i = 0; i < ScreenCells; ++i)
        VideoMemoryWriteCell(i, MakeCell(static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i)));
    VideoMemoryTakeChange();
}

uint16_t PatternCell(uint16_t i) { return MakeCell(static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i)); }

struct TextWrite {
    uint16_t index;
    uint16_t count;
    bool stored;
};

// Short texts (stored in one step of several cells) and long ones, at the
// screen's start and end, and ranges that leave the screen.
const TextWrite TextWrites[] = {
    {0, 1, true},
    {5, 3, true},
    {10, 7, true},
    {20, VideoTextReadAhead, true},
    {30, VideoTextReadAhead + 1, true},
    {100, 80, true},
    {ScreenCells - VideoTextReadAhead, VideoTextReadAhead, true},
    {ScreenCells - 3, 3, true},
    {ScreenCells - 1, 1, true},
    {ScreenCells - 1, 2, false},
    {ScreenCells, 1, false},
    {40, 0, false},
};

TEST(VideoMemory, WritesATextOverExactlyItsCellsAndMarksAChangeOnlyWhenACellDiffers)
{
    for (const TextWrite& write : TextWrites) {
        SCOPED_TRACE(testing::Message() << "index " << write.index << ", count " << write.count);
        // The bytes behind the text are there to be read ahead, never stored.
        std::vector<uint8_t> chars(write.count + VideoTextReadAhead, '#');
        for (uint16_t i = 0; i < write.count; ++i)
            chars[i] = static_cast<uint8_t>('A' + i % 26);
        FillWithPattern();

        VideoMemoryWriteText(write.index, chars.data(), write.count, TextAttribute);

        EXPECT_EQ(VideoMemoryTakeChange(), write.stored);
        for (uint16_t i = 0; i < ScreenCells; ++i) {
            const bool inText = write.stored && i >= write.index && i < write.index + write.count;
            const uint16_t expected = inText ? MakeCell(chars[i - write.index], TextAttribute) : PatternCell(i);
            ASSERT_EQ(VideoMemoryState().cells[i], expected) << "cell " << i;
        }

        VideoMemoryWriteText(write.index, chars.data(), write.count, TextAttribute);
        EXPECT_FALSE(VideoMemoryTakeChange()) << "the same text again changes nothing";
    }
}

// A store over cells that hold the same but one: the one cell that differs
// marks the change wherever it is in the run, in either half of a short
// run's step, at the start, middle or end of a long run or of a fill (an
// erase to the end of the line).
enum class Store { Text, Fill };

struct OneCellChange {
    Store store;
    uint16_t count;
    uint16_t changed; // the cell of the run that differs
};

TEST(VideoMemory, MarksAChangeWhereverInTheRunItsOneChangedCellIs)
{
    constexpr uint16_t Index = 400;
    std::vector<OneCellChange> cases;
    for (uint16_t cell = 0; cell < VideoTextReadAhead; ++cell)
        cases.push_back({Store::Text, VideoTextReadAhead, cell});
    for (uint16_t cell : {0, 4, 6})
        cases.push_back({Store::Text, 7, cell});
    for (uint16_t cell : {0, 15, 29}) {
        cases.push_back({Store::Text, 30, cell});
        cases.push_back({Store::Fill, 30, cell});
    }
    for (const OneCellChange& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.store == Store::Text ? "text" : "fill") << " of " << c.count
                                        << ", cell " << c.changed << " differs");
        std::vector<uint8_t> chars(c.count + VideoTextReadAhead, '#');
        for (uint16_t i = 0; i < c.count; ++i)
            chars[i] = static_cast<uint8_t>('A' + i % 26);
        const uint16_t blank = MakeCell(' ', TextAttribute);
        FillWithPattern();
        // The run's cells as the store leaves them, but one.
        for (uint16_t i = 0; i < c.count; ++i)
            VideoMemoryWriteCell(static_cast<uint16_t>(Index + i), c.store == Store::Text ? MakeCell(chars[i], TextAttribute) : blank);
        VideoMemoryWriteCell(static_cast<uint16_t>(Index + c.changed), MakeCell('?', 0x4F));
        VideoMemoryTakeChange();

        if (c.store == Store::Text)
            VideoMemoryWriteText(Index, chars.data(), c.count, TextAttribute);
        else
            VideoMemoryFillCells(Index, blank, c.count);

        EXPECT_TRUE(VideoMemoryTakeChange());
        const uint16_t expected = c.store == Store::Text ? MakeCell(chars[c.changed], TextAttribute) : blank;
        EXPECT_EQ(VideoMemoryState().cells[Index + c.changed], expected);
    }
}

} // namespace
