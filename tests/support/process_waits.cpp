#include "tests/support/process_waits.h"

#include <sys/syscall.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The system calls in which a program sleeps until a descriptor is ready or
// a time has passed; a signal ends each of them.
constexpr std::array WaitCalls = {
#ifdef SYS_poll
    long{SYS_poll},
#endif
#ifdef SYS_select
    long{SYS_select},
#endif
#ifdef SYS_nanosleep
    long{SYS_nanosleep},
#endif
#ifdef SYS_epoll_wait
    long{SYS_epoll_wait},
#endif
    long{SYS_ppoll},         long{SYS_pselect6}, long{SYS_clock_nanosleep}, long{SYS_epoll_pwait},
};

#if defined(__x86_64__)
// The same calls as a 32-bit x86 program makes them (32-bit Wine): its
// /proc/PID/syscall gives the numbers of that system call table.
constexpr std::array WaitCalls32 = {
    82L /* select */,        142L /* _newselect */,      162L /* nanosleep */,        168L /* poll */,
    256L /* epoll_wait */,   267L /* clock_nanosleep */, 308L /* pselect6 */,         309L /* ppoll */,
    319L /* epoll_pwait */,  407L /* clock_nanosleep_time64 */, 413L /* pselect6_time64 */, 414L /* ppoll_time64 */,
};
constexpr int ElfClassAt = 4;
constexpr char ElfClass32 = 1;

bool Is32BitProgram(pid_t pid)
{
    std::ifstream program("/proc/" + std::to_string(pid) + "/exe", std::ios::binary);
    char header[ElfClassAt + 1] = {};
    return program.read(header, sizeof header) && header[ElfClassAt] == ElfClass32;
}
#endif

constexpr auto PollInterval = std::chrono::milliseconds(5);

// The socket state "listening" in /proc/net/tcp.
constexpr const char* TcpListen = "0A";

} // namespace

bool SleepsInAWait(pid_t pid)
{
    // "running", or the number of the call the thread is blocked in and its arguments.
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long call = -1;
    if (!(file >> call))
        return false;
#if defined(__x86_64__)
    if (Is32BitProgram(pid)) {
        for (long wait : WaitCalls32)
            if (call == wait)
                return true;
        return false;
    }
#endif
    for (long wait : WaitCalls)
        if (call == wait)
            return true;
    return false;
}

bool LoopbackPortListening(uint16_t port)
{
    char local[16];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state;
        fields >> slot >> address >> remote >> state;
        if (address == local && state == TcpListen)
            return true;
    }
    return false;
}

bool WaitUntil(const std::function<bool()>& state, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (state())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(PollInterval);
    }
}
