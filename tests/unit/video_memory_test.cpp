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

} // namespace
