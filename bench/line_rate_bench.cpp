// The serial line against its rate: the door sends through SendChar, the
// virtual UART and a TCP link to a caller that reads at exactly rate/10
// bytes a second in 10 ms slots, with the kernel's default and smallest
// socket buffers; and a caller who floods the line while the door waits,
// with data or, on a telnet line, with option negotiation.
// Reported: the share of rate/10 the caller got, the door's CPU per byte,
// and its system calls per byte sent (counted by wrapping the C library's
// calls in this program, see bench.cmake).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "platform/virtual_pc/links/open_link.h"
#include "platform/virtual_pc/pc/machine.h"
#include "serial/serial_port.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_caller.h"

// The door's system calls, counted in the benchmark's thread only.
namespace {
thread_local bool countCalls = false;
std::atomic<long> doorCalls{0};
void Count()
{
    if (countCalls)
        ++doorCalls;
}
} // namespace

extern "C" {
ssize_t __real_read(int, void*, size_t);
ssize_t __real_write(int, const void*, size_t);
ssize_t __real_send(int, const void*, size_t, int);
ssize_t __real_recv(int, void*, size_t, int);
int __real_poll(pollfd*, nfds_t, int);
int __real_ppoll(pollfd*, nfds_t, const timespec*, const sigset_t*);
int __real_nanosleep(const timespec*, timespec*);
int __real_ioctl(int, unsigned long, void*);

ssize_t __wrap_read(int fd, void* buffer, size_t count)
{
    Count();
    return __real_read(fd, buffer, count);
}
ssize_t __wrap_write(int fd, const void* buffer, size_t count)
{
    Count();
    return __real_write(fd, buffer, count);
}
ssize_t __wrap_send(int fd, const void* buffer, size_t count, int flags)
{
    Count();
    return __real_send(fd, buffer, count, flags);
}
ssize_t __wrap_recv(int fd, void* buffer, size_t count, int flags)
{
    Count();
    return __real_recv(fd, buffer, count, flags);
}
int __wrap_poll(pollfd* fds, nfds_t count, int timeout)
{
    Count();
    return __real_poll(fds, count, timeout);
}
int __wrap_ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask)
{
    Count();
    return __real_ppoll(fds, count, timeout, mask);
}
int __wrap_nanosleep(const timespec* request, timespec* remaining)
{
    Count();
    return __real_nanosleep(request, remaining);
}
int __wrap_ioctl(int fd, unsigned long request, void* argument)
{
    Count();
    return __real_ioctl(fd, request, argument);
}
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto Slot = std::chrono::milliseconds(10);
constexpr int SlotsPerSecond = 100;
constexpr double MeasuredSeconds = 3.0;

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A loopback TCP connection; with `smallest`, both ends get the kernel's
// smallest buffers (a request of 1 byte is raised to the least allowed).
struct Connection {
    explicit Connection(bool smallest)
    {
        const LoopbackPair pair = ConnectOnLoopback();
        doorEnd = pair.dialed;
        callerEnd = pair.accepted;
        if (!smallest)
            return;
        const int one = 1;
        for (int option : {SO_SNDBUF, SO_RCVBUF}) {
            setsockopt(doorEnd, SOL_SOCKET, option, &one, sizeof one);
            setsockopt(callerEnd, SOL_SOCKET, option, &one, sizeof one);
        }
    }
    ~Connection() { close(callerEnd); }

    int doorEnd = -1;
    int callerEnd = -1;
};

// The door's COM1 on the connection, open at `rate` 8N1.
bool OpenDoorLine(Connection& connection, int32_t rate, benchmark::State& state, bool telnet = false)
{
    std::string error;
    const std::string setting = "fd:" + std::to_string(connection.doorEnd) + (telnet ? ",telnet" : "");
    std::unique_ptr<Link> link = OpenLink(setting, error);
    if (!link) {
        state.SkipWithError(error.c_str());
        return false;
    }
    MachineReset();
    MachineAttachLink(1, std::move(link));
    OpenPort(1);
    SetLineParams(rate, 8, 0, 1);
    return true;
}

void CloseDoorLine()
{
    ClosePort();
    MachineStop();
    MachineReset();
}

// Reads at exactly `bytesPerSecond`: slot k may take the bytes up to k
// slots' worth. The slots start with the first byte; reading stops after
// `seconds`. Gives the bytes read in that time.
std::size_t ReadAtLineRate(int fd, double bytesPerSecond, double seconds)
{
    char buffer[65536];
    if (recv(fd, buffer, 1, 0) != 1)
        return 0;
    std::size_t got = 1;
    const auto start = Clock::now();
    const int slots = static_cast<int>(seconds * SlotsPerSecond);
    for (int slot = 1; slot <= slots; ++slot) {
        std::this_thread::sleep_until(start + slot * Slot);
        const std::size_t allowed = static_cast<std::size_t>(bytesPerSecond * slot / SlotsPerSecond) + 1;
        while (got < allowed) {
            const std::size_t want = std::min(allowed - got, sizeof buffer);
            const ssize_t read = recv(fd, buffer, want, MSG_DONTWAIT);
            if (read <= 0)
                break;
            got += static_cast<std::size_t>(read);
        }
    }
    return got;
}

void DrainUntilClosed(int fd)
{
    char buffer[65536];
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
}

// The shares of every run at the fastest rate with the smallest buffers,
// where a door that falls behind shows first.
constexpr int32_t FastestRate = 115200;
std::vector<double> fastestSmallestShares;

void SendAtLineRate(benchmark::State& state)
{
    const int32_t rate = static_cast<int32_t>(state.range(0));
    const bool smallest = state.range(1) != 0;
    const double bytesPerSecond = rate / 10.0;
    for (auto _ : state) {
        Connection connection(smallest);
        if (!OpenDoorLine(connection, rate, state))
            return;
        std::size_t delivered = 0;
        std::thread caller([&] {
            delivered = ReadAtLineRate(connection.callerEnd, bytesPerSecond, MeasuredSeconds);
            DrainUntilClosed(connection.callerEnd);
        });
        // More than the caller takes in its measured time.
        const std::size_t total = static_cast<std::size_t>(bytesPerSecond * (MeasuredSeconds + 0.5));
        doorCalls = 0;
        countCalls = true;
        const double cpuBefore = ThreadCpuSeconds();
        const auto start = Clock::now();
        for (std::size_t i = 0; i < total; ++i)
            SendChar(static_cast<uint8_t>('0' + i % 64));
        WaitTransmitterEmpty();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = ThreadCpuSeconds() - cpuBefore;
        countCalls = false;
        const long calls = doorCalls;
        CloseDoorLine();
        caller.join();

        state.SetIterationTime(seconds);
        const double share = delivered / (bytesPerSecond * MeasuredSeconds);
        if (rate == FastestRate && smallest)
            fastestSmallestShares.push_back(share);
        state.counters["share_of_line_rate"] = share;
        state.counters["cpu_us_per_byte"] = cpu * 1e6 / static_cast<double>(total);
        state.counters["bytes_per_syscall"] = static_cast<double>(total) / static_cast<double>(calls);
        state.counters["door_cpu_share"] = cpu / seconds;
    }
}

BENCHMARK(SendAtLineRate)
    ->ArgNames({"bps", "smallest_buffers"})
    ->Args({38400, 0})
    ->Args({38400, 1})
    ->Args({115200, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double Lowest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// Twenty runs: the line must be kept full in every one of them.
BENCHMARK(SendAtLineRate)
    ->ArgNames({"bps", "smallest_buffers"})
    ->Args({FastestRate, 1})
    ->Iterations(1)
    ->Repetitions(20)
    ->ComputeStatistics("min", Lowest)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A caller who sends as fast as the connection takes while the door waits
// for a byte (WaitChar) and drops what comes: the door takes at most the
// line's rate, and what it costs is measured against one core. The telnet
// caller sends nothing but option requests and never reads the answers.
void FloodedLine(benchmark::State& state)
{
    const int32_t rate = static_cast<int32_t>(state.range(0));
    const bool negotiation = state.range(1) != 0;
    const double bytesPerSecond = rate / 10.0;
    std::string flood;
    if (negotiation) {
        flood = TelnetNegotiationFlood();
    } else {
        for (std::size_t i = 0; i < 4096; ++i)
            flood.push_back(static_cast<char>('a' + i % 26));
    }
    for (auto _ : state) {
        Connection connection(false);
        if (!OpenDoorLine(connection, rate, state, negotiation))
            return;
        XonXoff = false;
        std::atomic<bool> stop{false};
        std::atomic<std::size_t> offered{0};
        std::thread caller([&] {
            fcntl(connection.callerEnd, F_SETFL, O_NONBLOCK);
            while (!stop) {
                const ssize_t put = send(connection.callerEnd, flood.data(), flood.size(), MSG_NOSIGNAL);
                if (put > 0) {
                    offered += static_cast<std::size_t>(put);
                    continue;
                }
                pollfd entry{connection.callerEnd, POLLOUT, 0};
                poll(&entry, 1, 10);
            }
        });
        std::size_t received = 0;
        const double cpuBefore = ThreadCpuSeconds();
        const auto start = Clock::now();
        while (std::chrono::duration<double>(Clock::now() - start).count() < MeasuredSeconds) {
            if (WaitChar(1) >= 0)
                ++received;
            while (CharReady()) {
                ReadChar();
                ++received;
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = ThreadCpuSeconds() - cpuBefore;
        stop = true;
        caller.join();
        XonXoff = true;
        CloseDoorLine();

        state.SetIterationTime(seconds);
        state.counters["received_share_of_line_rate"] = received / (bytesPerSecond * seconds);
        state.counters["offered_MB"] = static_cast<double>(offered) / 1e6;
        state.counters["door_cpu_share"] = cpu / seconds;
    }
}

BENCHMARK(FloodedLine)
    ->ArgNames({"bps", "telnet_negotiation"})
    ->Args({38400, 0})
    ->Args({38400, 1})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintFastestSmallest()
{
    if (fastestSmallestShares.empty())
        return;
    const auto kept = std::count_if(fastestSmallestShares.begin(), fastestSmallestShares.end(),
                                    [](double share) { return share >= 0.98; });
    std::printf("\n%d bps with the smallest buffers: %zu runs, lowest share of rate/10 %.4f, %ld of them at 0.98 or "
                "more\n",
                FastestRate, fastestSmallestShares.size(), Lowest(fastestSmallestShares), static_cast<long>(kept));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintFastestSmallest();
    return 0;
}
