// Transmit throughput of SendChar through the virtual UART and a TCP link,
// against a plain one-byte write loop on the same socket in the same run.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/host/links/link.h"
#include "platform/host/pc/machine.h"
#include "serial/serial_port.h"
#include "tests/support/loopback.h"

namespace {

constexpr std::size_t Megabyte = 1 << 20;

// A loopback TCP connection whose far end a thread drains.
class DrainedConnection {
public:
    DrainedConnection()
    {
        const LoopbackPair pair = ConnectOnLoopback();
        doorEnd = pair.dialed;
        callerEnd_ = pair.accepted;
        drain_ = std::thread([this] {
            char buffer[65536];
            ssize_t got;
            while ((got = read(callerEnd_, buffer, sizeof buffer)) > 0)
                received += static_cast<std::size_t>(got);
        });
    }
    ~DrainedConnection()
    {
        shutdown(callerEnd_, SHUT_RD);
        drain_.join();
        close(callerEnd_);
    }
    // Waits until the caller has everything sent so far.
    void WaitFor(std::size_t total) const
    {
        while (received < total)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

    int doorEnd = -1;
    std::atomic<std::size_t> received{0};

private:
    int callerEnd_ = -1;
    std::thread drain_;
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SendCharAgainstPlainWrites(benchmark::State& state)
{
    DrainedConnection connection;
    std::string error;
    std::unique_ptr<Link> link = OpenLink("fd:" + std::to_string(connection.doorEnd), error);
    if (!link) {
        state.SkipWithError(error.c_str());
        return;
    }
    MachineReset();
    MachineAttachLink(1, std::move(link));
    OpenPort(1);
    SetLineParams(115200, 8, 0, 1);

    std::size_t total = 0;
    double plainSeconds = 0, sendCharSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < Megabyte; ++i) {
            const uint8_t byte = static_cast<uint8_t>(i);
            while (write(connection.doorEnd, &byte, 1) != 1) {
            }
        }
        total += Megabyte;
        connection.WaitFor(total);
        plainSeconds += Seconds(start);

        start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < Megabyte; ++i)
            SendChar(static_cast<uint8_t>(i));
        total += Megabyte;
        connection.WaitFor(total);
        const double seconds = Seconds(start);
        sendCharSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    ClosePort();
    MachineReset();

    const double megabytes = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Megabyte));
    state.counters["sendchar_MB_per_s"] = benchmark::Counter(megabytes / sendCharSeconds);
    state.counters["plain_write_MB_per_s"] = benchmark::Counter(megabytes / plainSeconds);
    state.counters["sendchar_share_of_plain"] = benchmark::Counter(plainSeconds / sendCharSeconds);
}

BENCHMARK(SendCharAgainstPlainWrites)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
