#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "base/string_helpers.h"
#include "platform/posix/drives/dos_names.h"
#include "setup/text_file.h"
#include "tests/support/run_program.h"
#include "tests/support/short_strings.h"

namespace {

// Steps: T text, N number, S skip. Each T and N adds its value to the
// results; the latched error is looked at after the last step.
struct ReadCase {
    const char* name;
    std::string content;
    const char* steps;
    std::vector<std::string> results;
    uint16_t error;
};

const std::vector<ReadCase> ReadCases = {
    {"lines end at CR LF", "abc\r\ndef\r\n", "TTT", {"abc", "def", ""}, 0},
    {"a CR alone ends a line", "abc\rdef", "TT", {"abc", "def"}, 0},
    {"an LF alone ends a line", "ab\ncd\nef", "TTT", {"ab", "cd", "ef"}, 0},
    {"mixed line ends", "a\r\nb\nc\rd\n\re", "TTTTTT", {"a", "b", "c", "d", "", "e"}, 0},
    {"only one LF after the CR belongs to the line end", "a\r\n\nb", "TTT", {"a", "", "b"}, 0},
    {"skips pass over LF lines", "1\n2\n3\n", "SST", {"3"}, 0},
    {"a number step crosses LF line ends", "\n\n \t2400\nnext", "NT", {"2400", "next"}, 0},
    {"the rest of a number's LF line is passed over", "38400 baud\nx", "NT", {"38400", "x"}, 0},
    {"an LF before Ctrl-Z ends the last line", "ab\n\x1A" "cd\n", "TT", {"ab", ""}, 0},
    {"text is not trimmed", "  padded  \r\n", "T", {"  padded  "}, 0},
    {"Ctrl-Z ends the readable text", "ab\x1A" "cd\r\nef", "TT", {"ab", ""}, 0},
    {"a skip stops in front of Ctrl-Z", "\x1A" "abc\r\n", "ST", {""}, 0},
    {"skips pass over whole lines", "1\r\n2\r\n3\r\n", "SST", {"3"}, 0},
    {"a number step crosses line ends", "\r\n\r\n \t2400\r\nnext", "NT", {"2400", "next"}, 0},
    {"the rest of a number's line is passed over", "38400 baud\r\nx", "NT", {"38400", "x"}, 0},
    {"a hexadecimal number", "$9600\r\n", "N", {"38400"}, 0},
    {"an empty number text at the end is no failure", "", "NT", {"0", ""}, 0},
    {"Ctrl-Z before the number text gives 0", "  \x1A" "5", "N", {"0"}, 0},
    {"Ctrl-Z ends a number text", "12\x1A", "N", {"12"}, 0},
    {"a word is a failure that latches", "word\r\n5\r\nx\r\n", "NNT", {"0", "0", ""}, 106},
    {"a decimal point is no whole number", "59.5\r\n", "N", {"0"}, 106},
    {"the number text is at most 32 characters", std::string(40, '1') + "\r\n", "N", {"0"}, 106},
    {"32 digits of a small number still convert", std::string(31, '0') + "7\r\n", "N", {"7"}, 0},
    {"reading past the end is no failure", "one", "TTNS", {"one", "", "0"}, 0},
};

TEST(TextFile, ReadingStepsFollowTheDosTextRules)
{
    MountDrives({});
    TempDir dir;
    for (const ReadCase& c : ReadCases) {
        WriteFile(dir / "case.txt", c.content);
        TextReader reader;
        ASSERT_EQ(TextOpen(reader, AsString(dir / "case.txt")), 0) << c.name;
        std::vector<std::string> results;
        for (const char* step = c.steps; *step != '\0'; ++step) {
            if (*step == 'T') {
                String value;
                TextReadString(reader, value);
                results.push_back(AsStd(value));
            } else if (*step == 'N') {
                results.push_back(std::to_string(TextReadNumber(reader)));
            } else {
                TextSkipLine(reader);
            }
        }
        EXPECT_EQ(results, c.results) << c.name;
        EXPECT_EQ(TextTakeError(reader), c.error) << c.name;
        EXPECT_EQ(TextTakeError(reader), 0) << c.name << ": looking at the failure clears it";
        EXPECT_EQ(TextClose(reader), 0) << c.name;
    }
}

TEST(TextFile, ALongLineGivesItsFirst255Characters)
{
    MountDrives({});
    TempDir dir;
    const std::string longLine(300, 'x');
    for (const std::string lineEnd : {"\r\n", "\n", "\r"}) {
        WriteFile(dir / "long.txt", longLine + lineEnd + "next" + lineEnd);
        TextReader reader;
        ASSERT_EQ(TextOpen(reader, AsString(dir / "long.txt")), 0);
        String value;
        TextReadString(reader, value);
        EXPECT_EQ(AsStd(value), std::string(255, 'x'));
        TextReadString(reader, value);
        EXPECT_EQ(AsStd(value), "next");
        EXPECT_EQ(TextClose(reader), 0);
    }
}

TEST(TextFile, WriterEndsLinesWithCrLfAndKeepsLongFiles)
{
    MountDrives({});
    TempDir dir;
    TextWriter writer;
    ASSERT_EQ(TextCreate(writer, AsString(dir / "out.txt")), 0);
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        String line;
        AppendDecimal(line, i * 1000);
        TextWriteLine(writer, line);
        expected += std::to_string(i * 1000) + "\r\n";
    }
    EXPECT_EQ(TextWriterTakeError(writer), 0);
    EXPECT_EQ(TextWriterClose(writer), 0);
    EXPECT_EQ(ReadFile(dir / "out.txt"), expected);
}

TEST(TextFile, WriterReportsAFullDisk)
{
    MountDrives({});
    TempDir dir;
    TextWriter writer;
    ASSERT_EQ(TextCreate(writer, String::From((dir / "full.txt").c_str())), 0);
    // A file size limit stands for the full disk: the kernel takes what
    // fits and refuses the rest, as it does with ENOSPC.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 50;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const String line = String::From("0123456789");
    uint16_t error = 0;
    for (int i = 0; i < 2000 && error == 0; ++i) {
        TextWriteLine(writer, line);
        error = TextWriterTakeError(writer);
    }
    TextWriterClose(writer);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(error, DiskWriteError);
}

// The length read back after the close against what the writes said they
// put on the disk: a file that lost bytes after its writes is a failed write.
TEST(TextFile, AWrittenFileIsCheckedByItsLengthAfterTheClose)
{
    MountDrives({});
    struct Case {
        const char* name;
        std::size_t cutTo; // the file's length after the close; npos: untouched
        uint16_t error;
    };
    const Case cases[] = {
        {"whole", std::string::npos, 0},
        {"one byte short", 26, DiskWriteError},
        {"empty", 0, DiskWriteError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "out.txt";
        TextWriter writer;
        ASSERT_EQ(TextCreate(writer, AsString(path)), 0);
        TextWriteLine(writer, String::From("line one"));
        TextWriteLine(writer, String::From("line two"));
        TextWriteLine(writer, String::From("three"));
        ASSERT_EQ(TextWriterClose(writer), 0);
        ASSERT_EQ(ReadFile(path).size(), 27u);
        if (c.cutTo != std::string::npos)
            WriteFile(path, ReadFile(path).substr(0, c.cutTo));
        EXPECT_EQ(TextCheckWritten(writer, AsString(path)), c.error);
    }
    TempDir dir;
    TextWriter writer;
    ASSERT_EQ(TextCreate(writer, AsString(dir / "gone.txt")), 0);
    ASSERT_EQ(TextWriterClose(writer), 0);
    std::remove((dir / "gone.txt").c_str());
    EXPECT_EQ(TextCheckWritten(writer, AsString(dir / "gone.txt")), DosError::FileNotFound);
}

TEST(TextFile, StepsOnAReaderThatIsNotOpenFail)
{
    TextReader reader;
    String value;
    TextReadString(reader, value);
    EXPECT_EQ(TextTakeError(reader), FileNotOpen);
    EXPECT_EQ(TextClose(reader), FileNotOpen);
}

} // namespace
