#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "platform/posix/terminal/local_keyboard.h"
#include "platform/keyboard.h"

namespace {

// The keyboard reading a pipe as if it were the terminal.
class TerminalKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pipe(fds_), 0);
        KeyboardUse(fds_[0], true);
    }
    void TearDown() override
    {
        KeyboardUse(-1, false);
        close(fds_[0]);
        close(fds_[1]);
    }
    void Send(const std::string& bytes)
    {
        ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::vector<int16_t> Keys(int count)
    {
        std::vector<int16_t> keys;
        for (int i = 0; i < count; ++i)
            keys.push_back(KeyboardReadKey());
        return keys;
    }

    int fds_[2] = {-1, -1};
};

TEST_F(TerminalKeyboard, ASequenceSplitOverReadsIsOneKey)
{
    Send("\x1b");
    Send("[");
    Send("1;5");
    Send("D");
    Send("\xc3");
    Send("\x89");
    EXPECT_EQ(Keys(3), (std::vector<int16_t>{0, 0x73, 144}));
}

TEST_F(TerminalKeyboard, AnEscThatNothingFollowsIsTheEscKey)
{
    Send("\x1b");
    EXPECT_EQ(Keys(1), std::vector<int16_t>{27});
    // Half a character that the terminal never finishes gives nothing.
    Send("\xe2\x95");
    close(fds_[1]);
    fds_[1] = -1;
    EXPECT_EQ(Keys(1), std::vector<int16_t>{KeyEndOfInput});
}

} // namespace
