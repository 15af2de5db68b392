// The modem buffer between a link and the UART: a second of the line's
// rate at every moment, whatever the caller floods, and the bytes it keeps
// delivered in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

#include "platform/virtual_pc/links/modem_buffer.h"

namespace {

constexpr uint8_t EightNoneOne = Uart::LcrWordLengthMask;

// The caller's side: each read hands out part of the chunk the test queued,
// and telnet commands the link kept, and tells the expectation what the
// modem must keep of it.
class FloodingLine : public Link {
public:
    std::size_t chunkLeft = 0;
    std::size_t commandsLeft = 0;
    std::uint64_t sent = 0;
    // What a modem of `limit` bytes holds after every read so far.
    std::size_t limit = 0;
    std::deque<uint8_t> expectedWaiting;
    std::size_t expectedCommands = 0;

    std::size_t Receive(uint8_t* buffer, std::size_t max) override
    {
        const std::size_t count = std::min(max, chunkLeft);
        for (std::size_t i = 0; i < count; ++i)
            buffer[i] = static_cast<uint8_t>((sent + i) % 251);
        const std::size_t room = limit - std::min(limit, expectedWaiting.size() + expectedCommands);
        const std::size_t commandsKept = std::min(commandsLeft, room);
        expectedCommands += commandsKept;
        const std::size_t kept = std::min(count, room - commandsKept);
        for (std::size_t i = 0; i < kept; ++i)
            expectedWaiting.push_back(buffer[i]);
        chunkLeft -= count;
        sent += count;
        return count;
    }

    std::size_t TakeUndeliveredCount() override { return std::exchange(commandsLeft, 0); }
    void Send(uint8_t) override {}
    bool CarrierDetect() override { return true; }
    bool ClearToSend() override { return true; }
};

TEST(ModemBuffer, HoldsNoMoreThanASecondOfTheLineRateWhileACallerFloodsAHundredMegabytes)
{
    constexpr std::uint64_t FloodBytes = 100ull * 1024 * 1024;
    auto owned = std::make_unique<FloodingLine>();
    FloodingLine& line = *owned;
    ModemBuffer modem(std::move(owned));
    modem.SetLineSettings(115200, EightNoneOne);
    ASSERT_EQ(modem.Limit(), 11520u);
    line.limit = modem.Limit();

    std::mt19937 random(27);
    std::uniform_int_distribution<std::size_t> chunkSize(1, 256 * 1024);
    // A steady reader: about what the UART takes between two looks.
    std::uniform_int_distribution<std::size_t> readSize(0, 1500);
    std::uniform_int_distribution<std::size_t> commandCount(0, 40);
    std::vector<uint8_t> read(1500);
    std::uint64_t delivered = 0;
    std::size_t mostHeld = 0;
    while (line.sent < FloodBytes) {
        line.chunkLeft = std::min<std::uint64_t>(chunkSize(random), FloodBytes - line.sent);
        line.commandsLeft = commandCount(random);
        const std::size_t got = modem.Receive(read.data(), readSize(random));
        EXPECT_EQ(modem.TakeUndeliveredCount(), line.expectedCommands);
        line.expectedCommands = 0;
        for (std::size_t i = 0; i < got; ++i) {
            ASSERT_FALSE(line.expectedWaiting.empty());
            ASSERT_EQ(read[i], line.expectedWaiting.front()) << "byte " << delivered + i;
            line.expectedWaiting.pop_front();
        }
        delivered += got;
        mostHeld = std::max(mostHeld, modem.Held());
        ASSERT_LE(modem.Held(), modem.Limit()) << "after " << line.sent << " bytes";
        ASSERT_EQ(modem.Held(), line.expectedWaiting.size());
    }
    EXPECT_GE(mostHeld, modem.Limit() - read.size()) << "the flood filled the buffer, all but one read";
    EXPECT_EQ(delivered + modem.Held() + modem.ReceivedBytesDropped(), FloodBytes);
    EXPECT_LE(sizeof modem, ModemBuffer::Capacity + 1024) << "the ring is all the room the bytes take";
}

// The bound follows the rate and frame the UART sets, and is never more
// than the ring holds.
TEST(ModemBuffer, TakesItsLimitFromTheRateAndFrame)
{
    constexpr uint8_t SevenEvenTwo = 0x02 | Uart::LcrParityEnable | Uart::LcrEvenParity | Uart::LcrTwoStopBits;
    struct Case {
        uint32_t bitsPerSecond;
        uint8_t lineControl;
        std::size_t limit;
    };
    const Case cases[] = {{115200, EightNoneOne, 11520}, {115200, ModemBuffer::ShortestFrame, ModemBuffer::Capacity},
                          {9600, EightNoneOne, 960},     {1100, SevenEvenTwo, 100},
                          {1, EightNoneOne, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitsPerSecond);
        auto line = std::make_unique<FloodingLine>();
        ModemBuffer modem(std::move(line));
        modem.SetLineSettings(c.bitsPerSecond, c.lineControl);
        EXPECT_EQ(modem.Limit(), c.limit);
    }
}

} // namespace
