#pragma once
// Runs build/vellamore as a user does: arguments, environment, standard
// input, a working directory; collects exit code and output.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ProgramRun {
    // The program and what comes before the arguments (a launcher such as
    // Wine); empty: the Linux door (DoorCommand).
    std::vector<std::string> command;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment; // added to a clean base
    std::string standardInput;
    bool closeStandardInput = true; // standard input at end of file after standardInput
    std::string workingDirectory;
    // Time of day for the program, as faketime takes it ("@2026-12-22 10:47:00").
    std::string fakeTime;
    // A library preloaded into the program (ahead of faketime's), such as
    // FILE_FAULT_SHIM.
    std::string preload;
    std::chrono::milliseconds timeout{30000};
    // A signal sent to the program once it has read all of standardInput,
    // which must not be empty (0: none): it waits for its keys then, its
    // handlers in place.
    int signal = 0;
    // The largest file the program may write, in bytes (-1: no limit): a
    // disk that is full past this size.
    long fileSizeLimit = -1;
    // Standard output and standard error into one file (> log 2>&1), as a
    // BBS that keeps one log of both runs it: standardOutput then holds it.
    bool errorIntoOutput = false;
};

struct ProgramResult {
    int exitCode = -1;      // -1 when it was killed by a signal or timed out
    bool timedOut = false;  // killed by the run's time-out
    int endingSignal = 0;   // the signal that ended it, the time-out's SIGKILL apart (0: it exited)
    long peakKilobytes = 0; // its largest resident set
    std::string standardOutput;
    std::string standardError;
};

ProgramResult RunVellamore(const ProgramRun& run);

// The command that runs the Linux door: build/vellamore, or the words of
// VELLAMORE_TEST_DOOR when it is set (split at blanks: the same suites run
// against the ARM programs as "qemu-aarch64 ...
// build/arm64/vellamore").
std::vector<std::string> DoorCommand();

// In a forked child before its exec: no file of the process grows past
// `bytes`, a write past that fails (EFBIG), as on a disk full past it.
void LimitFileSize(long bytes);

// A temporary directory removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool FileExistsOnHost(const std::string& path);
void MakeDirectories(const std::string& path);

// The 4000-byte text-mode image of VELLAMORE_SCREEN_DUMP.
struct ScreenImage {
    std::vector<uint8_t> bytes;
    bool valid() const { return bytes.size() == 4000; }
    uint8_t Char(int column, int row) const { return bytes[2 * ((row - 1) * 80 + (column - 1))]; }
    uint8_t Attr(int column, int row) const { return bytes[2 * ((row - 1) * 80 + (column - 1)) + 1]; }
    // Row text (1-based), trailing blanks removed.
    std::string Row(int row) const;
    // True when every cell of the row is a blank in the attribute.
    bool RowBlank(int row, uint8_t attribute) const;
};

ScreenImage ReadScreenImage(const std::string& path);

// The running door whose drive R: is `drive` (its VELLAMORE_DRIVE_R); -1 when none is.
int DoorOnDrive(const std::string& drive);

// In a forked child: replaces it with arguments[0], given the arguments and
// exactly this environment ("NAME=value" each); ends with 127 if that fails.
[[noreturn]] void ExecProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);

// Whether a program is on the PATH. tools/install-deps.sh installs every
// program a test runs, so a missing one fails the test with InstallHint.
bool ToolInstalled(const std::string& program);
std::string InstallHint(const std::string& program);
