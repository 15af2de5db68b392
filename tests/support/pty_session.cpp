/*
 * Runs a program under a pseudo-terminal through two forks: the test forks a session leader, and
 * the leader forks the door. The leader waits for the door and sends its end through a pipe, while
 * the test collects terminal and error output in a poll loop. The loop finishes when the report is
 * in and the error pipe has closed; the remaining pty bytes are then drained and the terminal
 * settings read again before the descriptors close.
 */
#include "tests/support/pty_session.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

#include "tests/support/door_call.h"

namespace {

using Clock = std::chrono::steady_clock;
// Far beyond any run; a door still running then is killed and fails the test.
constexpr auto RunLimit = std::chrono::seconds(60);

// What the leader tells the test about the door: how it ended.
struct DoorEnd {
    // Stays -1 unless the door exited by itself; a door killed by a signal leaves -1 here and 0 in
    // stoppedBy.
    int exitCode;
    int stoppedBy;
};

// The pointers borrow from `texts`, which must stay alive and unchanged while they are used; the
// closing null is what execve needs to find the end.
std::vector<char*> Pointers(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// In the forked leader: a session on the pty, the door in its process
// group or a group of its own, and the door's end on `report`.
[[noreturn]] void LeadSession(const SessionRun& run, int slave, int callerSlave, int error, int report,
                              char* const* argv, char* const* envp)
{
    // A session leader without a controlling terminal is what TIOCSCTTY requires, so setsid comes
    // first.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    const pid_t door = fork();
    if (door == 0) {
        if (run.background)
            setpgid(0, 0);
        const int line = run.callerOnOwnPty ? callerSlave : slave;
        // The copies dup2 makes stay open across execve, while the close-on-exec originals go
        // away.
        dup2(line, STDIN_FILENO);
        dup2(line, STDOUT_FILENO);
        dup2(run.errorOnTerminal ? slave : error, STDERR_FILENO);
        execve(argv[0], argv, envp);
        // Reached only when execve fails; the door then counts as having exited with 127.
        _exit(127);
    }
    if (run.background)
        setpgid(door, door); // whichever of the two runs first
    DoorEnd end{-1, 0};
    int status = 0;
    // WUNTRACED makes the wait return for a stopped door too, which would otherwise never end.
    while (waitpid(door, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    if (WIFSTOPPED(status)) {
        end.stoppedBy = WSTOPSIG(status);
        // SIGKILL ends even a stopped process; the second wait reaps it, with the stop signal
        // already saved.
        kill(door, SIGKILL);
        waitpid(door, &status, 0);
    } else if (WIFEXITED(status)) {
        end.exitCode = WEXITSTATUS(status);
    }
    ssize_t ignored = write(report, &end, sizeof end);
    (void)ignored;
    _exit(0);
}

std::string SettingsOf(const std::string& terminal) { return RunCommand("stty -g -F " + terminal).output; }

} // namespace

SessionResult RunInPtySession(const SessionRun& run)
{
    SessionResult result;
    int master = -1, slave = -1, callerMaster = -1, callerSlave = -1;
    int error[2], report[2];
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0 || pipe2(error, O_CLOEXEC) != 0 ||
        pipe2(report, O_CLOEXEC) != 0)
        return result;
    if (run.callerOnOwnPty && openpty(&callerMaster, &callerSlave, nullptr, nullptr, nullptr) != 0)
        return result;
    // openpty sets no close-on-exec flag, so without this the door would inherit the master ends
    // as well.
    for (int fd : {master, slave, callerMaster, callerSlave})
        if (fd >= 0)
            fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Done before the first settings are read, so the flag is in them and doesn't show up as a
    // change made by the door.
    if (run.stopOnBackgroundWrite) {
        termios mode{};
        tcgetattr(slave, &mode);
        mode.c_lflag |= TOSTOP;
        tcsetattr(slave, TCSANOW, &mode);
    }
    result.settingsBefore = SettingsOf(name);
    const std::vector<char*> argv = Pointers(run.arguments);
    const std::vector<char*> envp = Pointers(run.environment);

    const pid_t leader = fork();
    if (leader == 0)
        LeadSession(run, slave, callerSlave, error[1], report[1], argv.data(), envp.data());
    // While the test held its own write ends, neither pipe would ever report its end.
    close(error[1]);
    close(report[1]);

    // The pty, standard error's pipe and the report, read until the door
    // has ended and the report is in.
    const auto deadline = Clock::now() + RunLimit;
    bool reported = false;
    DoorEnd end{-1, 0};
    int errorFd = error[0];
    while (!reported || errorFd >= 0) {
        if (Clock::now() > deadline) {
            kill(leader, SIGKILL);
            break;
        }
        // poll skips negative descriptors, so a closed error pipe, a report already read and an
        // unused caller pty need no special case.
        pollfd fds[4] = {{master, POLLIN, 0},
                         {errorFd, POLLIN, 0},
                         {reported ? -1 : report[0], POLLIN, 0},
                         {callerMaster, POLLIN, 0}};
        if (poll(fds, 4, 100) < 0 && errno != EINTR)
            break;
        char buffer[4096];
        if (fds[3].revents & POLLIN) {
            const ssize_t got = read(callerMaster, buffer, sizeof buffer);
            if (got > 0)
                result.caller.append(buffer, static_cast<std::size_t>(got));
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0)
                result.terminal.append(buffer, static_cast<std::size_t>(got));
        }
        // A hang-up can come without POLLIN; the read then returns 0 and the pipe is closed.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            const ssize_t got = read(errorFd, buffer, sizeof buffer);
            if (got > 0) {
                result.standardError.append(buffer, static_cast<std::size_t>(got));
            } else {
                close(errorFd);
                errorFd = -1;
            }
        }
        if (fds[2].revents & (POLLIN | POLLHUP)) {
            // A short read means the leader died without reporting, so waiting longer is
            // pointless.
            reported = read(report[0], &end, sizeof end) == static_cast<ssize_t>(sizeof end);
            if (!reported)
                break;
        }
    }
    // What the door wrote last is still in the ptys.
    for (auto [fd, bytes] : {std::pair{master, &result.terminal}, std::pair{callerMaster, &result.caller}}) {
        for (;;) {
            pollfd entry{fd, POLLIN, 0};
            char buffer[4096];
            if (fd < 0 || poll(&entry, 1, 0) <= 0 || !(entry.revents & POLLIN))
                break;
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            bytes->append(buffer, static_cast<std::size_t>(got));
        }
    }
    waitpid(leader, nullptr, 0);
    result.settingsAfter = SettingsOf(name);
    for (int fd : {master, slave, callerMaster, callerSlave, errorFd, report[0]})
        if (fd >= 0)
            close(fd);
    // Exit code 3 gives true; a stopped or killed door keeps exit code -1 and gives false, as does
    // a missing report.
    result.ended = reported && end.stoppedBy == 0 && end.exitCode >= 0;
    result.exitCode = end.exitCode;
    result.stoppedBy = end.stoppedBy;
    return result;
}
