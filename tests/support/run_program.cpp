#include "tests/support/run_program.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <regex>
#include <semaphore.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// $LIB is the loader's own library folder, so that a 32-bit program (32-bit
// Wine) gets the 32-bit faketime and a 64-bit one the 64-bit.
constexpr const char* FakeTimeLibrary = "/usr/$LIB/faketime/libfaketime.so.1";

std::vector<std::string> BuildEnvironment(const ProgramRun& run)
{
    std::map<std::string, std::string> environment;
    for (const char* name : {"PATH", "HOME", "LANG", "TERM"})
        if (const char* value = std::getenv(name))
            environment[name] = value;
    environment["VELLAMORE_SCREEN"] = "none";
    if (!run.fakeTime.empty()) {
        environment["LD_PRELOAD"] = FakeTimeLibrary;
        environment["FAKETIME"] = run.fakeTime;
        environment["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
        environment["FAKETIME_NO_CACHE"] = "1";
    }
    if (!run.preload.empty())
        environment["LD_PRELOAD"] =
            environment.count("LD_PRELOAD") != 0 ? run.preload + ":" + environment["LD_PRELOAD"] : run.preload;
    for (const auto& [name, value] : run.environment)
        environment[name] = value;
    std::vector<std::string> result;
    for (const auto& [name, value] : environment)
        result.push_back(name + "=" + value);
    return result;
}

// The dynamic loader's note that faketime's 64-bit library cannot go into
// a 32-bit process (one of Wine's own, started as a cold Wine server
// starts): the loader's, not the program's, on standard error.
std::string WithoutLoaderNotes(const std::string& text)
{
    static const std::regex note(R"(ERROR: ld\.so: object '[^']*' from LD_PRELOAD cannot be preloaded[^\n]*\n)");
    return std::regex_replace(text, note, "");
}

} // namespace

std::vector<std::string> DoorCommand()
{
    const char* door = std::getenv("VELLAMORE_TEST_DOOR");
    if (door == nullptr || *door == '\0')
        return {VELLAMORE_BINARY};
    std::vector<std::string> words;
    std::istringstream text(door);
    for (std::string word; text >> word;)
        words.push_back(word);
    return words;
}

void LimitFileSize(long bytes)
{
    // A write past the limit then fails with EFBIG instead of a signal.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    setrlimit(RLIMIT_FSIZE, &limit);
}

void ExecProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

namespace {

// libfaketime keeps the faked clock of a process and its children in a
// shared memory and a semaphore named by that process's id, and removes
// them only when the process ends through exit(): the door ends through
// _exit (and TerminateProcess under Wine), a killed run not at all. Left
// there, they answer for the next process that gets the id.
void RemoveFakeClockOf(pid_t pid)
{
    const std::string id = std::to_string(pid);
    shm_unlink(("/faketime_shm_" + id).c_str());
    sem_unlink(("/faketime_sem_" + id).c_str());
}

// Those of processes gone long ago, once per test program.
void RemoveStaleFakeClocks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
            const std::string name = entry.path().filename().string();
            for (const std::string prefix : {"faketime_shm_", "sem.faketime_sem_"}) {
                if (name.rfind(prefix, 0) != 0)
                    continue;
                const std::string id = name.substr(prefix.size());
                if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos &&
                    !std::filesystem::exists("/proc/" + id, error))
                    std::filesystem::remove(entry.path(), error);
            }
        }
    });
}

// Reaps `child` once it has ended (`block`: waits for that), its fake clock
// removed first, while its id is still its own; false while it runs.
bool ReapOnceEnded(pid_t child, bool block, int& status, rusage& usage)
{
    siginfo_t ended{};
    int looked;
    do
        looked = waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
    while (looked != 0 && errno == EINTR);
    if (looked != 0 || ended.si_pid != child)
        return false;
    RemoveFakeClockOf(child);
    pid_t reaped;
    do
        reaped = wait4(child, &status, 0, &usage);
    while (reaped < 0 && errno == EINTR);
    return reaped == child;
}

// Whether a command line (/proc's, its words apart by NULs) runs the door:
// one of its words names the program vellamore or vellamore.exe, as the
// Linux door, a launcher (qemu, Wine) or Wine's own record of the Windows
// door shows it. Other programs of the test beside it (the test BBS,
// unshare) name the tree, whose path holds the word too.
bool RunsTheDoor(const std::string& commandLine)
{
    std::size_t start = 0;
    while (start < commandLine.size()) {
        std::size_t end = commandLine.find('\0', start);
        if (end == std::string::npos)
            end = commandLine.size();
        const std::string word = commandLine.substr(start, end - start);
        const std::size_t slash = word.find_last_of("/\\");
        std::string program = slash == std::string::npos ? word : word.substr(slash + 1);
        std::transform(program.begin(), program.end(), program.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (program == "vellamore" || program == "vellamore.exe")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

int DoorOnDrive(const std::string& drive)
{
    const std::string setting = "VELLAMORE_DRIVE_R=" + drive;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string environment = ReadFile(entry.path().string() + "/environ");
        if (RunsTheDoor(ReadFile(entry.path().string() + "/cmdline")) &&
            environment.find(setting + std::string(1, '\0')) != std::string::npos)
            return std::stoi(name);
    }
    return -1;
}

ProgramResult RunVellamore(const ProgramRun& run)
{
    RemoveStaleFakeClocks();
    int input[2], output[2], error[2];
    // Close-on-exec, so that programs started side by side from other threads
    // do not hold each other's pipes open.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0 || pipe2(error, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    std::vector<std::string> arguments = run.command.empty() ? DoorCommand() : run.command;
    arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
    const std::vector<std::string> environment = BuildEnvironment(run);
    std::string logPath;
    int log = -1;
    if (run.errorIntoOutput) {
        char pattern[] = "/tmp/vellamore-log-XXXXXX";
        log = mkostemp(pattern, O_CLOEXEC);
        if (log < 0)
            throw std::runtime_error("mkostemp failed");
        logPath = pattern;
    }

    const pid_t child = fork();
    if (child == 0) {
        setsid(); // no controlling terminal: the keyboard is standard input
        dup2(input[0], STDIN_FILENO);
        dup2(log >= 0 ? log : output[1], STDOUT_FILENO);
        dup2(log >= 0 ? log : error[1], STDERR_FILENO);
        for (int fd : {input[0], input[1], output[0], output[1], error[0], error[1], log})
            if (fd >= 0)
                close(fd);
        if (!run.workingDirectory.empty() && chdir(run.workingDirectory.c_str()) != 0)
            _exit(126);
        if (run.fileSizeLimit >= 0)
            LimitFileSize(run.fileSizeLimit);
        ExecProgram(arguments, environment);
    }
    // The read end stays open here while a signal waits for the input to be
    // read: what it still holds is what the program has not read yet.
    int unreadInput = -1;
    if (run.signal != 0)
        unreadInput = input[0];
    else
        close(input[0]);
    close(output[1]);
    close(error[1]);

    signal(SIGPIPE, SIG_IGN);
    std::size_t inputWritten = 0;
    int inputFd = input[1];
    if (run.standardInput.empty() && run.closeStandardInput) {
        close(inputFd);
        inputFd = -1;
    }

    ProgramResult result;
    const auto deadline = std::chrono::steady_clock::now() + run.timeout;
    bool signalSent = run.signal == 0;
    // With one log file the end of the program, not of its outputs, ends the run.
    int openOutputs = 2;
    if (log >= 0) {
        close(output[0]);
        close(error[0]);
        output[0] = error[0] = -1;
        openOutputs = 0;
    }
    constexpr int LogPollMilliseconds = 10;
    int status = 0;
    rusage usage{};
    bool reaped = false;
    while (openOutputs > 0 || (log >= 0 && !reaped)) {
        if (log >= 0 && ReapOnceEnded(child, false, status, usage)) {
            reaped = true;
            break;
        }
        auto now = std::chrono::steady_clock::now();
        int unread = 0;
        const bool inputRead = !run.standardInput.empty() && inputWritten == run.standardInput.size() &&
                               ioctl(unreadInput, FIONREAD, &unread) == 0 && unread == 0;
        if (!signalSent && inputRead) {
            kill(child, run.signal);
            signalSent = true;
        }
        if (now >= deadline) {
            kill(child, SIGKILL);
            result.timedOut = true;
            break;
        }
        pollfd fds[3] = {{output[0], POLLIN, 0}, {error[0], POLLIN, 0}, {inputFd, POLLOUT, 0}};
        const int count = inputFd >= 0 ? 3 : 2;
        // Until the input is read, a look at it every few milliseconds.
        constexpr auto InputLook = std::chrono::milliseconds(5);
        const auto until = signalSent ? deadline : std::min(deadline, now + InputLook);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
        if (log >= 0)
            left = std::min<long long>(left, LogPollMilliseconds);
        if (poll(fds, count, static_cast<int>(left)) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                close(fds[i].fd);
                (i == 0 ? output[0] : error[0]) = -1;
                --openOutputs;
                continue;
            }
            (i == 0 ? result.standardOutput : result.standardError).append(buffer, static_cast<std::size_t>(got));
        }
        if (inputFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put = write(inputFd, run.standardInput.data() + inputWritten,
                                      run.standardInput.size() - inputWritten);
            if (put > 0)
                inputWritten += static_cast<std::size_t>(put);
            if (put < 0 || inputWritten == run.standardInput.size()) {
                if (run.closeStandardInput || put < 0) {
                    close(inputFd);
                }
                inputFd = -1;
            }
        }
    }
    for (int fd : {output[0], error[0], inputFd, unreadInput})
        if (fd >= 0)
            close(fd);
    if (!reaped)
        ReapOnceEnded(child, true, status, usage);
    if (log >= 0) {
        result.standardOutput = ReadFile(logPath);
        close(log);
        unlink(logPath.c_str());
    }
    result.standardError = WithoutLoaderNotes(result.standardError);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status) && !result.timedOut)
        result.endingSignal = WTERMSIG(status);
    result.peakKilobytes = usage.ru_maxrss;
    return result;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vellamore-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Read-only files and directories made by a test must not stop the clean-up.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool FileExistsOnHost(const std::string& path) { return std::filesystem::exists(path); }

void MakeDirectories(const std::string& path) { std::filesystem::create_directories(path); }

std::string ScreenImage::Row(int row) const
{
    std::string text;
    for (int column = 1; column <= 80; ++column)
        text.push_back(static_cast<char>(Char(column, row)));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

bool ScreenImage::RowBlank(int row, uint8_t attribute) const
{
    for (int column = 1; column <= 80; ++column)
        if (Char(column, row) != ' ' || Attr(column, row) != attribute)
            return false;
    return true;
}

ScreenImage ReadScreenImage(const std::string& path)
{
    const std::string content = ReadFile(path);
    return ScreenImage{std::vector<uint8_t>(content.begin(), content.end())};
}

bool ToolInstalled(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= directories.size()) {
        std::size_t end = directories.find(':', start);
        if (end == std::string::npos)
            end = directories.size();
        const std::string candidate = directories.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string InstallHint(const std::string& program)
{
    return program + " is not installed: run tools/install-deps.sh as root (or make test, which runs it)";
}
