// The release as sysops get it: each door ZIP unpacked with unzip, its
// files and their text held to what door sysops expect, and its door run
// from the unpacked folder as a BBS runs it (the DOS door in DOSBox, the
// Windows doors under Wine through RUNDOOR.BAT, on the ZIP's own sample
// node tree); each Debian package built and held to lintian --pedantic.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "tests/support/bbs_tree.h"
#include "tests/support/case_names.h"
#include "tests/support/door_call.h"
#include "tests/support/dosbox_run.h"
#include "tests/support/scripted_caller.h"
#include "tests/support/wine_run.h"

namespace {

const std::string Version = VELLAMORE_VERSION;
const std::string BuildDirectory = std::filesystem::path(VELLAMORE_BINARY).parent_path().string();
constexpr const char* DoorTime = "@2026-12-22 10:47:00";
constexpr const char* SampleNodeFile = "WC30/WCWORK/NODE1/USERINFO.DAT";

// A door ZIP: its platform, its program and what only it holds.
struct DoorZip {
    const char* name;
    const char* program;
    bool windows;
    bool windows32; // a Windows ZIP for 32-bit Windows
};

void PrintTo(const DoorZip& zip, std::ostream* out) { *out << zip.name; }

const std::vector<std::string> SampleConfigs = {"GAP.CFG",  "DOOR32.CFG", "PCB.CFG",    "SF.CFG",
                                                "RBBS.CFG", "WC.CFG",     "TRIBBS.CFG", "WWIV.CFG"};

std::string ZipPath(const DoorZip& zip) { return std::string(VELLAMORE_RELEASE_ZIPS) + "/vellamore-" + Version + "-" + zip.name + ".zip"; }

// The ZIP unpacked into `folder` as a sysop unpacks it.
void Unpack(const DoorZip& zip, const std::string& folder)
{
    const CommandResult unpacked = RunCommand("unzip -q -o " + ZipPath(zip) + " -d " + folder);
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
}

std::set<std::string> FilesUnder(const std::string& folder)
{
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.insert(std::filesystem::relative(entry.path(), folder).string());
    return files;
}

std::vector<std::string> CrLfLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

// Plain text with CR LF line ends: printable ASCII, every LF after a CR,
// every CR before an LF, and the last line ended.
void ExpectPlainCrLfText(const std::string& name, const std::string& text)
{
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name << " does not end its last line";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == '\n')
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << name << ": an LF without a CR at byte " << i;
        else if (ch == '\r')
            EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << name << ": a CR without an LF at byte " << i;
        else
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << name << ": byte " << int(ch) << " at " << i << " is no plain text";
    }
}

class DoorZips : public ::testing::TestWithParam<DoorZip> {};

TEST_P(DoorZips, HoldWhatADoorSysopExpectsAsPlainCrLfText)
{
    const DoorZip& zip = GetParam();
    const TempDir folder;
    Unpack(zip, folder.path());

    std::set<std::string> expected = {zip.program, "FILE_ID.DIZ", "VELLAMOR.TXT", "LICENSE.TXT", SampleNodeFile};
    expected.insert(SampleConfigs.begin(), SampleConfigs.end());
    if (zip.windows)
        expected.insert("RUNDOOR.BAT");
    EXPECT_EQ(FilesUnder(folder.path()), expected);

    std::vector<std::string> texts = {"FILE_ID.DIZ", "VELLAMOR.TXT", "LICENSE.TXT", SampleNodeFile};
    texts.insert(texts.end(), SampleConfigs.begin(), SampleConfigs.end());
    if (zip.windows)
        texts.push_back("RUNDOOR.BAT");
    for (const std::string& name : texts)
        ExpectPlainCrLfText(name, ReadFile(folder / name));

    const std::vector<std::string> diz = CrLfLines(ReadFile(folder / "FILE_ID.DIZ"));
    EXPECT_LE(diz.size(), 10u);
    for (const std::string& line : diz)
        EXPECT_LE(line.size(), 45u) << line;
    EXPECT_EQ(diz.front().rfind("Vellamore " + Version, 0), 0u) << diz.front();

    const std::string guide = ReadFile(folder / "VELLAMOR.TXT");
    for (const std::string& line : CrLfLines(guide))
        EXPECT_LE(line.size(), 79u) << line;
    for (const char* part : {"INSTALLATION", "THE CONFIGURATION FILE", "SETTING IT UP ON EACH BBS",
                             "THE COMMAND LINE AND THE EXIT CODES", "TROUBLESHOOTING", "--check", "USERINFO.DAT"})
        EXPECT_NE(guide.find(part), std::string::npos) << part;
    if (zip.windows)
        for (const char* part : {"THE SETTINGS", "VELLAMORE_DRIVE_R", "DOOR32.SYS", "Synchronet", "Mystic"})
            EXPECT_NE(guide.find(part), std::string::npos) << part;
    else
        EXPECT_NE(guide.find("SUBST R:"), std::string::npos);

    EXPECT_NE(ReadFile(folder / "LICENSE.TXT").find("Copyright (c) 2026-2027 The Vellamore authors"), std::string::npos);
    // Each sample names its own drop-file family on line 1 and the node's directory on line 2.
    for (const std::string& config : SampleConfigs) {
        const std::vector<std::string> lines = CrLfLines(ReadFile(folder / config));
        ASSERT_EQ(lines.size(), 5u) << config;
        EXPECT_EQ(lines[0] + ".CFG", config);
        EXPECT_EQ(lines[1], ".");
    }
    if (zip.windows) {
        const std::string batch = ReadFile(folder / "RUNDOOR.BAT");
        EXPECT_NE(batch.find("\"%~dp0VELLAMORE.EXE\""), std::string::npos) << "the door is found beside the batch";
        EXPECT_EQ(batch.find("C:\\DOORS"), std::string::npos) << "no folder is written into the batch";
        EXPECT_EQ(batch.find("\nset VELLAMORE_SCREEN=none"), std::string::npos) << "the local screen is shown";
    }
}

// The DOS door from the unpacked folder as drive R:, logged on locally with
// the sample GAP.CFG, giving the time back into the sample node 1.
TEST(DoorZipsRun, TheDosDoorRunsInDosboxFromTheUnpackedFolder)
{
    ASSERT_TRUE(ToolInstalled("dosbox")) << InstallHint("dosbox");
    const TempDir folder;
    Unpack(DoorZip{"dos", "VELLAMOR.COM", false, false}, folder.path());
    DosboxRun run;
    run.program = folder / "VELLAMOR.COM";
    run.doorCommand = "R:\\VELLAMOR.COM";
    run.driveR = folder.path();
    run.arguments = {"R:\\GAP.CFG", "/L"};
    run.keys = "JOHN SMITH\r";
    const DosboxResult result = RunInDosbox(run);
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
    ASSERT_TRUE(result.titleScreen.valid()) << result.log;
    EXPECT_EQ(result.titleScreen.Row(1).rfind("      Vellamore 1.00", 0), 0u) << result.titleScreen.Row(1);
    const std::vector<std::string> node = CrLfLines(ReadFile(folder / SampleNodeFile));
    ASSERT_GE(node.size(), 8u);
    EXPECT_EQ(node[7], "52");
}

// The test BBS of the ZIP's width takes a caller, writes DOOR32.SYS into
// the node's directory and runs the unpacked RUNDOOR.BAT there: the batch
// finds the door and DOOR32.CFG beside itself, and with no
// VELLAMORE_DRIVE_R its own folder is drive R:, the sample node tree.
class WindowsDoorZips : public ::testing::TestWithParam<DoorZip> {};

TEST_P(WindowsDoorZips, RunDoorBatRunsTheDoorFromTheUnpackedFolder)
{
    const DoorZip& zip = GetParam();
    const TempDir folder;
    Unpack(zip, folder.path());
    BbsTree tree;
    auto caller = ScriptedCaller::DialingTheDoor({Answer("RIPSCRIP015410")});
    const std::string door32Sys = JoinCrLf({"2", "{HANDLE}", "115200", "Vellamore Test BBS 1.0", "12", "JOHN SMITH",
                                            "Johnny", "100", "59", "1", "1"});
    ProgramRun run = WineBbsRunOf(zip.windows32 ? Windows32 : Windows64, folder / "RUNDOOR.BAT", tree,
                                  static_cast<uint16_t>(ListenPort(caller->Setting())), "DOOR32.SYS", door32Sys,
                                  {WindowsPath(tree.DropDirectory())});
    run.environment.erase("VELLAMORE_DRIVE_R");
    run.environment.erase("VELLAMORE_SCREEN_DUMP");
    run.fakeTime = DoorTime;
    const ProgramResult result = RunVellamore(run);
    caller->Finish();

    EXPECT_EQ(result.exitCode, 0) << result.standardOutput << result.standardError;
    EXPECT_EQ(caller->Received(), TelnetOpening + AnsiCall() + BackAtTheBbs);
    const std::vector<std::string> node = CrLfLines(ReadFile(folder / SampleNodeFile));
    ASSERT_GE(node.size(), 8u);
    EXPECT_EQ(node[7], "52");
}

INSTANTIATE_TEST_SUITE_P(EachZip, DoorZips,
                         ::testing::Values(DoorZip{"dos", "VELLAMOR.COM", false, false},
                                           DoorZip{"win64", "VELLAMORE.EXE", true, false},
                                           DoorZip{"win32", "VELLAMORE.EXE", true, true}),
                         NameOfCase);
INSTANTIATE_TEST_SUITE_P(EachZip, WindowsDoorZips,
                         ::testing::Values(DoorZip{"win64", "VELLAMORE.EXE", true, false},
                                           DoorZip{"win32", "VELLAMORE.EXE", true, true}),
                         NameOfCase);

// A Debian package of each architecture: lintian --pedantic finds no error
// or warning, and its fields, copyright and documents are a release's.
struct Package {
    const char* name;
    const char* buildDirectory; // below the build directory
    const char* elfMachine;     // as file(1) names the program's processor
};

void PrintTo(const Package& package, std::ostream* out) { *out << package.name; }

class DebianPackages : public ::testing::TestWithParam<Package> {};

TEST_P(DebianPackages, AreLintianCleanAndCarryTheLicenceAndTheReadme)
{
    const Package& package = GetParam();
    const TempDir work;
    const std::string config = BuildDirectory + "/" + package.buildDirectory + "/CPackConfig.cmake";
    const CommandResult packed = RunCommand("cpack -G DEB -B " + work / "package" + " --config " + config);
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    const std::string deb = work / ("package/vellamore_" + Version + "_" + package.name + ".deb");
    ASSERT_TRUE(FileExistsOnHost(deb)) << packed.output;

    const CommandResult lintian = RunCommand("lintian --pedantic --fail-on error,warning " + deb);
    EXPECT_EQ(lintian.exitCode, 0) << lintian.output;
    EXPECT_EQ(lintian.output.find("E: "), std::string::npos) << lintian.output;
    EXPECT_EQ(lintian.output.find("W: "), std::string::npos) << lintian.output;

    const CommandResult fields = RunCommand("dpkg-deb -f " + deb + " Architecture Maintainer Depends");
    EXPECT_NE(fields.output.find(std::string("Architecture: ") + package.name), std::string::npos) << fields.output;
    EXPECT_NE(fields.output.find("Maintainer: The Vellamore authors <vellamore@example.org>"), std::string::npos)
        << fields.output;
    EXPECT_NE(fields.output.find("Depends: libc6 (>= 2."), std::string::npos) << fields.output;

    const std::string root = work / "root";
    const CommandResult unpacked = RunCommand("dpkg-deb -x " + deb + " " + root);
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
    const std::string docs = root + "/usr/share/doc/vellamore";
    EXPECT_EQ(ReadFile(docs + "/README.md"), ReadFile(std::string(VELLAMORE_SOURCE_DIR) + "/README.md"));
    const std::string copyright = ReadFile(docs + "/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    EXPECT_NE(copyright.find("Copyright: 2026-2027 The Vellamore authors"), std::string::npos);
    EXPECT_NE(copyright.find("License: Expat"), std::string::npos);
    EXPECT_TRUE(FileExistsOnHost(docs + "/examples/door32/door.cfg"));
    const CommandResult program = RunCommand("file -b " + root + "/usr/bin/vellamore");
    EXPECT_NE(program.output.find(package.elfMachine), std::string::npos) << program.output;
}

INSTANTIATE_TEST_SUITE_P(EachArchitecture, DebianPackages,
                         ::testing::Values(Package{"amd64", ".", "x86-64"}, Package{"arm64", "arm64", "ARM aarch64"},
                                           Package{"armhf", "armhf", "ARM, EABI5"}),
                         NameOfCase);

} // namespace
