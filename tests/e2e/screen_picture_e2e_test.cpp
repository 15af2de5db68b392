// The local screen as a picture: a dump rendered to PNG, its colours and
// glyphs measured against the terminal view, and the title screen of a real
// call taken while it shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/bbs_tree.h"
#include "tests/support/door_call.h"
#include "tests/support/run_program.h"

namespace {

const std::string Tools = std::string(VELLAMORE_SOURCE_DIR) + "/tools";

// Width and height from a PNG's header; 0 x 0 when it is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path)
{
    const std::string png = ReadFile(path);
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto word = [&png](std::size_t at) {
        uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<uint8_t>(png[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

TEST(ScreenPicture, ADumpOfARealRunBecomesAPictureOf640By400)
{
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    const ProgramResult result = RunVellamore(tree.Run({tree.ConfigPath()}));
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    ASSERT_TRUE(tree.Screen().valid());

    const std::string png = tree.HostPath("screen.png");
    const CommandResult rendered = RunCommand(Tools + "/screen-to-png.py " + tree.ScreenDumpPath() + " " + png);
    EXPECT_EQ(rendered.exitCode, 0) << rendered.output;
    EXPECT_EQ(PngSize(png), std::make_pair(640u, 400u));

    WriteFile(tree.HostPath("short.bin"), std::string(3999, ' '));
    const CommandResult refused = RunCommand(Tools + "/screen-to-png.py " + tree.HostPath("short.bin") + " " +
                                             tree.HostPath("short.png"));
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find("has 3999 bytes, not the 4000 of an 80 x 25 screen"), std::string::npos)
        << refused.output;
    EXPECT_FALSE(FileExistsOnHost(tree.HostPath("short.png")));
}

TEST(ScreenPicture, EveryAttributeHasTheTerminalViewsColours)
{
    const CommandResult measured = RunCommand("python3 " + Tools + "/measure-screen-picture.py");
    EXPECT_EQ(measured.exitCode, 0) << measured.output;
    EXPECT_NE(measured.output.find("foreground colours as the terminal view's: 256 of 256"), std::string::npos)
        << measured.output;
    EXPECT_NE(measured.output.find("background colours as the terminal view's: 256 of 256"), std::string::npos)
        << measured.output;
}

TEST(ScreenPicture, TheTitleScreenOfARealCallIsTakenWhileTheTitleShows)
{
    const TempDir work;
    const CommandResult captured = RunCommand("python3 " + Tools + "/capture-title-screen.py --door " VELLAMORE_BINARY
                                              " --dump " + work / "title.bin" + " --png " + work / "title.png");
    ASSERT_EQ(captured.exitCode, 0) << captured.output;
    const ScreenImage screen = ReadScreenImage(work / "title.bin");
    ASSERT_TRUE(screen.valid());
    const std::string title = screen.Row(1);
    EXPECT_EQ(title.rfind("      Vellamore 1.00  ", 0), 0u) << title;
    for (int column = 7; column <= static_cast<int>(title.size()); ++column)
        EXPECT_EQ(screen.Attr(column, 1), 0x0A) << "light green on black, column " << column;
    for (int row = 2; row <= 23; ++row)
        EXPECT_TRUE(screen.RowBlank(row, 0x07)) << "row " << row;
    EXPECT_EQ(screen.Row(24).rfind(" JOHN SMITH ", 0), 0u) << screen.Row(24);
    EXPECT_NE(screen.Row(25).find("Security Level: 100"), std::string::npos) << screen.Row(25);
    EXPECT_NE(screen.Row(25).find("(38400)"), std::string::npos) << screen.Row(25);
    for (int row = 24; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
            EXPECT_EQ(screen.Attr(column, row), 0x70) << "black on light grey, " << column << "," << row;
    EXPECT_EQ(PngSize(work / "title.png"), std::make_pair(640u, 400u));
}

} // namespace
