#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/posix/drives/dos_names.h"
#include "tests/support/run_program.h"
#include "tests/support/short_strings.h"

namespace {

// Opens for reading and returns the error, and the file's first bytes in `content`.
uint16_t OpenAndRead(const std::string& name, std::string& content)
{
    content.clear();
    FileHandle handle = 0;
    const uint16_t error = FileOpen(AsString(name), FileAccess::Read, handle);
    if (error != 0)
        return error;
    uint8_t buffer[64];
    uint16_t done = 0;
    EXPECT_EQ(FileRead(handle, buffer, sizeof buffer, done), 0);
    content.assign(reinterpret_cast<const char*>(buffer), done);
    EXPECT_EQ(FileClose(handle), 0);
    return 0;
}

// The temporary directory holds drive R: in "drive" and a file beside it
// that no name on R: may reach. The host's current directory is R:'s wc30.
class DosFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeDirectories(other);
        WriteFile(temp / "outside.txt", "outside");
        MountDrives({{'R', drive}, {'S', other}});
        char* current = get_current_dir_name();
        savedDirectory = current;
        free(current);
        ResetDrive();
    }

    void ResetDrive()
    {
        std::filesystem::remove_all(drive);
        MakeDirectories(drive + "/wc30/wcwork/node1");
        WriteFile(drive + "/wc30/wcwork/node1/userinfo.dat", "userinfo");
        WriteFile(drive + "/Mixed.txt", "capital");
        WriteFile(drive + "/mixed.txt", "small");
        ASSERT_EQ(chdir((drive + "/wc30").c_str()), 0);
    }

    void TearDown() override
    {
        EXPECT_EQ(chdir(savedDirectory.c_str()), 0);
        MountDrives({});
    }

    TempDir temp;
    const std::string drive = temp / "drive";
    const std::string other = temp / "other";
    std::string savedDirectory;
};

struct LookupCase {
    std::string name;
    uint16_t error;
    std::string content;
};

TEST_F(DosFiles, FindsNamesAsDosDoes)
{
    const std::string longName(76, 'L');
    WriteFile(drive + "/" + longName, "long");
    const std::vector<LookupCase> cases = {
        {"R:\\WC30\\WCWORK\\NODE1\\USERINFO.DAT", 0, "userinfo"},
        {"r:/wc30/WcWork/node1/UserInfo.Dat", 0, "userinfo"},
        {"R:WC30/wcwork\\NODE1\\userinfo.dat", 0, "userinfo"},
        {"R:\\WC30\\.\\WCWORK\\NODE1\\..\\NODE1\\USERINFO.DAT", 0, "userinfo"},
        {"R:\\..\\..\\..\\WC30\\WCWORK\\NODE1\\USERINFO.DAT", 0, "userinfo"},
        {"R:\\mixed.txt", 0, "small"},
        {"R:\\Mixed.txt", 0, "capital"},
        {"R:\\..\\OUTSIDE.TXT", DosError::FileNotFound, ""},
        {"R:\\..\\DRIVE\\MIXED.TXT", DosError::PathNotFound, ""},
        {"R:\\WC30\\WCWORK\\NODE1\\TNEW.DAT", DosError::FileNotFound, ""},
        {"R:\\WC30\\WCWORK\\NODE2\\USERINFO.DAT", DosError::PathNotFound, ""},
        {"R:\\WC30\\WCWORK\\NODE1\\USERINFO.DAT\\X", DosError::PathNotFound, ""},
        {"R:\\WC30", DosError::AccessDenied, ""},
        {"R:\\", DosError::PathNotFound, ""},
        {"R:", DosError::PathNotFound, ""},
        {"", DosError::PathNotFound, ""},
        {"Q:\\MIXED.TXT", DosError::PathNotFound, ""},
        {"R:\\" + longName + "XYZ", 0, "long"},
        // C: is the host's root, its current directory the host's.
        {"wcwork\\node1\\userinfo.dat", 0, "userinfo"},
        {"C:WCWORK/NODE1/USERINFO.DAT", 0, "userinfo"},
        {"..\\..\\OUTSIDE.TXT", 0, "outside"},
        {temp / "outside.txt", 0, "outside"},
        {"C:" + temp.path() + "\\drive\\MIXED.TXT\\", DosError::PathNotFound, ""},
        {"C:\\NO-SUCH-DIRECTORY\\X", DosError::PathNotFound, ""},
    };
    for (const LookupCase& test : cases) {
        std::string content;
        EXPECT_EQ(OpenAndRead(test.name, content), test.error) << test.name;
        EXPECT_EQ(content, test.content) << test.name;
    }
}

TEST_F(DosFiles, ReadOnlyFileReadsButRefusesChange)
{
    const std::string path = drive + "/wc30/wcwork/node1/userinfo.dat";
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const String name = AsString("R:\\WC30\\WCWORK\\NODE1\\USERINFO.DAT");
    FileHandle handle = 0;
    EXPECT_EQ(FileOpen(name, FileAccess::ReadWrite, handle), DosError::AccessDenied);
    EXPECT_EQ(FileCreate(name, handle), DosError::AccessDenied);
    EXPECT_EQ(FileErase(name), DosError::AccessDenied);
    std::string content;
    EXPECT_EQ(OpenAndRead("R:\\WC30\\WCWORK\\NODE1\\USERINFO.DAT", content), 0);
    EXPECT_EQ(content, "userinfo");
}

struct ChangeCase {
    const char* what;
    std::function<uint16_t()> operation;
    uint16_t error;
    // Host files (under the drive) and their contents afterwards; "" for gone.
    std::vector<std::pair<std::string, std::string>> files;
};

TEST_F(DosFiles, ChangesFilesAsDosDoes)
{
    const std::string node = "wc30/wcwork/node1/";
    auto create = [](const char* name, const std::string& text) {
        FileHandle handle = 0;
        const uint16_t error = FileCreate(AsString(name), handle);
        if (error != 0)
            return error;
        uint16_t done = 0;
        EXPECT_EQ(FileWrite(handle, reinterpret_cast<const uint8_t*>(text.data()), text.size(), done), 0);
        EXPECT_EQ(done, text.size());
        return FileClose(handle);
    };
    const std::vector<ChangeCase> cases = {
        // DOS writes names in capitals, whatever case the program spells them in.
        {"create a new file", [&] { return create("R:\\WC30\\WCWORK\\NODE1\\tnew.dat", "new"); }, 0,
         {{node + "TNEW.DAT", "new"}, {node + "tnew.dat", ""}, {node + "userinfo.dat", "userinfo"}}},
        {"create over a file of another case", [&] { return create("R:\\WC30\\WCWORK\\NODE1\\USERINFO.DAT", "x"); }, 0,
         {{node + "userinfo.dat", "x"}, {node + "USERINFO.DAT", ""}}},
        {"create in a missing directory", [&] { return create("R:\\WC30\\NODE9\\TNEW.DAT", "x"); },
         DosError::PathNotFound, {}},
        {"rename onto an existing file", [] {
             return FileRename(AsString("R:\\MIXED.TXT"), AsString("R:\\WC30\\WCWORK\\NODE1\\USERINFO.DAT"));
         }, DosError::AccessDenied, {{"mixed.txt", "small"}, {node + "userinfo.dat", "userinfo"}}},
        {"rename to a free name", [] {
             return FileRename(AsString("R:\\WC30\\WCWORK\\NODE1\\USERINFO.DAT"), AsString("r:\\wc30\\moved.dat"));
         }, 0, {{"wc30/MOVED.DAT", "userinfo"}, {"wc30/moved.dat", ""}, {node + "userinfo.dat", ""}}},
        {"rename a missing file", [] { return FileRename(AsString("R:\\NONE.DAT"), AsString("R:\\OTHER.DAT")); },
         DosError::FileNotFound, {}},
        {"rename to another drive", [] { return FileRename(AsString("R:\\MIXED.TXT"), AsString("S:\\MIXED.TXT")); },
         DosError::NotSameDevice, {{"mixed.txt", "small"}}},
        {"erase", [] { return FileErase(AsString("R:\\WC30\\WCWORK\\NODE1\\USERINFO.DAT")); }, 0,
         {{node + "userinfo.dat", ""}}},
        {"erase a missing file", [] { return FileErase(AsString("R:\\NONE.DAT")); }, DosError::FileNotFound, {}},
        {"erase a directory", [] { return FileErase(AsString("R:\\WC30")); }, DosError::AccessDenied, {}},
    };
    for (const ChangeCase& test : cases) {
        ResetDrive();
        EXPECT_EQ(test.operation(), test.error) << test.what;
        for (const auto& [path, content] : test.files) {
            if (content.empty())
                EXPECT_FALSE(FileExistsOnHost(drive + "/" + path)) << test.what << ": " << path;
            else
                EXPECT_EQ(ReadFile(drive + "/" + path), content) << test.what << ": " << path;
        }
    }
}

// A file rewritten through an erase and a rename (as the node file is)
// keeps the exact host name it had; a name the program never erased comes
// out in capitals. Each case runs its steps on a fresh drive whose node
// directory holds `before`, and leaves exactly `after` there.
TEST_F(DosFiles, AFileRewrittenThroughEraseAndRenameKeepsItsHostName)
{
    const std::string nodeDirectory = drive + "/wc30/wcwork/node1/";
    const std::string node = "R:\\WC30\\WCWORK\\NODE1\\";
    auto create = [&](const std::string& name) {
        FileHandle handle = 0;
        const uint16_t error = FileCreate(AsString(node + name), handle);
        return error != 0 ? error : FileClose(handle);
    };
    auto erase = [&](const std::string& name) { return FileErase(AsString(node + name)); };
    auto rename = [&](const std::string& from, const std::string& to) {
        return FileRename(AsString(node + from), AsString(node + to));
    };
    auto rewrite = [&](const std::string& name) {
        const uint16_t created = create("tnew.dat");
        const uint16_t erased = erase(name);
        return created != 0 ? created : erased != 0 ? erased : rename("tnew.dat", name);
    };
    struct NameCase {
        const char* what;
        std::vector<std::string> before;
        std::function<uint16_t()> steps;
        uint16_t error;
        std::vector<std::string> after;
    };
    const std::vector<NameCase> cases = {
        {"capitals stay capitals", {"USERINFO.DAT"}, [&] { return rewrite("userinfo.dat"); }, 0, {"USERINFO.DAT"}},
        {"small letters stay small", {"userinfo.dat"}, [&] { return rewrite("USERINFO.DAT"); }, 0, {"userinfo.dat"}},
        {"mixed case stays mixed", {"UserInfo.Dat"}, [&] { return rewrite("userinfo.dat"); }, 0, {"UserInfo.Dat"}},
        {"rewritten twice", {"UserInfo.Dat"}, [&] { return rewrite("userinfo.dat") | rewrite("USERINFO.DAT"); }, 0,
         {"UserInfo.Dat"}},
        {"a create after the erase", {"UserInfo.Dat"}, [&] { return erase("userinfo.dat") | create("USERINFO.DAT"); },
         0, {"UserInfo.Dat"}},
        {"a left-over temporary file keeps its name", {"USERINFO.DAT", "tnew.dat"},
         [&] { return create("TNEW.DAT"); }, 0, {"USERINFO.DAT", "tnew.dat"}},
        {"a rename to a name never erased", {"USERINFO.DAT"}, [&] { return rename("userinfo.dat", "moved.dat"); }, 0,
         {"MOVED.DAT"}},
        // C: is the host's own root: host paths stand as they are.
        {"a create by host path on C:", {},
         [&] {
             FileHandle handle = 0;
             const uint16_t error = FileCreate(AsString(nodeDirectory + "New.Dat"), handle);
             return error != 0 ? error : FileClose(handle);
         },
         0, {"New.Dat"}},
        {"the erased name of another directory", {"UserInfo.Dat"},
         [&] {
             const uint16_t error =
                 erase("userinfo.dat") | FileRename(AsString("R:\\MIXED.TXT"), AsString("R:\\userinfo.dat"));
             EXPECT_EQ(ReadFile(drive + "/USERINFO.DAT"), "capital");
             return error;
         },
         0, {}},
        // Both names: the exact one is read, erased and written back; the
        // other is never touched.
        {"beside a file that differs only in case", {"USERINFO.DAT", "userinfo.dat"},
         [&] { return rewrite("userinfo.dat"); }, 0, {"USERINFO.DAT", "userinfo.dat"}},
        {"a rename onto the other of two names", {"USERINFO.DAT", "userinfo.dat"},
         [&] { return create("tnew.dat") | rename("tnew.dat", "UserInfo.dat"); }, DosError::AccessDenied,
         {"TNEW.DAT", "USERINFO.DAT", "userinfo.dat"}},
    };
    for (const NameCase& test : cases) {
        std::filesystem::remove_all(drive);
        MakeDirectories(nodeDirectory);
        WriteFile(drive + "/Mixed.txt", "capital");
        for (const std::string& name : test.before)
            WriteFile(nodeDirectory + name, name);
        EXPECT_EQ(test.steps(), test.error) << test.what;
        std::vector<std::string> after;
        for (const auto& entry : std::filesystem::directory_iterator(nodeDirectory))
            after.push_back(entry.path().filename());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, test.after) << test.what;
    }
}

TEST_F(DosFiles, SeeksAndReadsToTheEnd)
{
    FileHandle handle = 0;
    ASSERT_EQ(FileOpen(AsString("R:\\WC30\\WCWORK\\NODE1\\USERINFO.DAT"), FileAccess::Read, handle), 0);
    uint8_t buffer[16];
    uint16_t done = 0;
    EXPECT_EQ(FileSeek(handle, 4), 0);
    EXPECT_EQ(FileRead(handle, buffer, sizeof buffer, done), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), done), "info");
    EXPECT_EQ(FileRead(handle, buffer, sizeof buffer, done), 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(FileSeek(handle, 100000), 0);
    EXPECT_EQ(FileRead(handle, buffer, sizeof buffer, done), 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(FileWrite(handle, buffer, 1, done), DosError::AccessDenied);
    uint32_t length = 0;
    EXPECT_EQ(FileSeekEnd(handle, length), 0);
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(FileRead(handle, buffer, sizeof buffer, done), 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(FileSeek(handle, 0), 0);
    EXPECT_EQ(FileRead(handle, buffer, sizeof buffer, done), 0);
    EXPECT_EQ(done, 8);
    EXPECT_EQ(FileClose(handle), 0);
}

TEST_F(DosFiles, FullDiskWritesShort)
{
    // A file size limit stands for the full disk: the kernel takes what
    // fits and refuses the rest with EFBIG, as it does with ENOSPC.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, SIG_IGN);
    FileHandle handle = 0;
    ASSERT_EQ(FileCreate(AsString("R:\\FULL.DAT"), handle), 0);
    rlimit small = saved;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const uint8_t data[10] = {};
    uint16_t done = 99;
    EXPECT_EQ(FileWrite(handle, data, sizeof data, done), 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(FileClose(handle), 0);
}

// Names that are no DOS file: links out of the drive or to nothing,
// devices, FIFOs. None is opened, emptied, erased or renamed, none hangs
// the program, and nothing outside the drive changes.
TEST_F(DosFiles, RefusesNamesThatAreNoRegularFileOrDirectory)
{
    ASSERT_EQ(mkfifo((drive + "/fifo.dat").c_str(), 0644), 0);
    ASSERT_EQ(symlink((temp / "outside.txt").c_str(), (drive + "/out.dat").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (drive + "/zero.dat").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", (drive + "/null.dat").c_str()), 0);
    ASSERT_EQ(symlink((drive + "/nothing").c_str(), (drive + "/dangling.dat").c_str()), 0);
    ASSERT_EQ(symlink("Mixed.txt", (drive + "/inside.dat").c_str()), 0);
    ASSERT_EQ(symlink(other.c_str(), (drive + "/away").c_str()), 0);
    WriteFile(other + "/there.txt", "there");
    struct Case {
        std::string name;
        uint16_t open, create, erase, rename;
    };
    constexpr uint16_t Denied = DosError::AccessDenied, NoPath = DosError::PathNotFound;
    const std::vector<Case> cases = {
        {"R:\\FIFO.DAT", Denied, Denied, Denied, Denied},
        {"R:\\OUT.DAT", Denied, Denied, Denied, Denied},
        {"R:\\ZERO.DAT", Denied, Denied, Denied, Denied},
        {"R:\\NULL.DAT", Denied, Denied, Denied, Denied},
        {"R:\\DANGLING.DAT", Denied, Denied, Denied, Denied},
        // A link inside the drive reads as its file, but is not replaced.
        {"R:\\INSIDE.DAT", 0, Denied, Denied, Denied},
        // A directory reached through a link out of the drive is none of its own.
        {"R:\\AWAY\\THERE.TXT", NoPath, NoPath, NoPath, NoPath},
        {"C:\\DEV\\ZERO", Denied, Denied, Denied, Denied},
    };
    for (const Case& c : cases) {
        std::string content;
        EXPECT_EQ(OpenAndRead(c.name, content), c.open) << c.name;
        FileHandle handle = 0;
        const uint16_t created = FileCreate(AsString(c.name), handle);
        EXPECT_EQ(created, c.create) << c.name;
        if (created == 0)
            FileClose(handle);
        EXPECT_EQ(FileErase(AsString(c.name)), c.erase) << c.name;
        EXPECT_EQ(FileRename(AsString(c.name), AsString("R:\\MOVED.DAT")), c.rename) << c.name;
    }
    EXPECT_EQ(ReadFile(temp / "outside.txt"), "outside");
    EXPECT_EQ(ReadFile(other + "/there.txt"), "there");
    EXPECT_EQ(ReadFile(drive + "/Mixed.txt"), "capital");
    EXPECT_FALSE(FileExistsOnHost(drive + "/MOVED.DAT"));
    struct stat info{};
    EXPECT_EQ(lstat((drive + "/fifo.dat").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(DosFiles, HandleTableRunsOutAndRefusesUnknownHandles)
{
    const String name = AsString("R:\\MIXED.TXT");
    std::vector<FileHandle> handles;
    FileHandle handle = 0;
    uint16_t error = 0;
    while ((error = FileOpen(name, FileAccess::Read, handle)) == 0 && handles.size() < 100)
        handles.push_back(handle);
    EXPECT_EQ(error, DosError::TooManyOpenFiles);
    EXPECT_EQ(handles.size(), 15u);
    EXPECT_EQ(FileCreate(AsString("R:\\NEW.DAT"), handle), DosError::TooManyOpenFiles);
    EXPECT_FALSE(FileExistsOnHost(drive + "/NEW.DAT"));

    const FileHandle closed = handles.back();
    handles.pop_back();
    ASSERT_EQ(FileClose(closed), 0);
    uint8_t buffer[4];
    uint16_t done = 0;
    const std::vector<std::pair<const char*, std::function<uint16_t(FileHandle)>>> operations = {
        {"read", [&](FileHandle h) { return FileRead(h, buffer, sizeof buffer, done); }},
        {"write", [&](FileHandle h) { return FileWrite(h, buffer, sizeof buffer, done); }},
        {"seek", [](FileHandle h) { return FileSeek(h, 0); }},
        {"seek to the end", [](FileHandle h) {
             uint32_t length = 0;
             return FileSeekEnd(h, length);
         }},
        {"close", [](FileHandle h) { return FileClose(h); }},
    };
    for (const auto& [what, operation] : operations)
        for (const FileHandle unknown : {FileHandle{0}, FileHandle{2}, closed, FileHandle{20}, FileHandle{0xFFFF}})
            EXPECT_EQ(operation(unknown), DosError::InvalidHandle) << what << " " << unknown;

    EXPECT_EQ(FileOpen(name, FileAccess::Read, handle), 0);
    EXPECT_EQ(handle, closed);
    handles.push_back(handle);
    for (const FileHandle open : handles)
        EXPECT_EQ(FileClose(open), 0);
}

} // namespace
