// The door's peak resident set while a caller floods the line: a RIP
// terminal on a tcp: line at 115200 that answers the query with R and then
// sends far beyond the line's rate for 60 seconds, against the same call
// without the flood. The modem buffer holds a second of the line's rate
// whatever comes, so the flood may cost no more than its fixed ring.
// FLOOD_BENCH_DOOR names another build of the door to measure instead.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tests/support/bbs_tree.h"
#include "tests/support/door_call.h"
#include "tests/support/flooding_caller.h"
#include "tests/support/loopback.h"

namespace {

constexpr auto FloodLength = std::chrono::seconds(60);

// One call at 115200; the caller floods for `flood` after its answer.
// The door's peak resident set in kilobytes, or -1 when the run failed.
long CallPeakKilobytes(std::chrono::seconds flood, std::size_t& sent)
{
    BbsTree tree;
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteDropFile("DOOR.SYS", DoorSys(DoorSysCall{.rate = "115200"}));
    tree.WriteUserInfo(1, NumberedUserInfo("00:00", "20"));
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    if (listener < 0)
        return -1;
    std::atomic<bool> stop{false};
    sent = 0;
    std::thread caller([&] {
        const int line = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (line < 0)
            return;
        AnswerRipAndFlood(line, flood, stop, sent);
        char buffer[4096];
        // The door reads on until it ends; the caller stays to the end.
        while (!stop.load() && read(line, buffer, sizeof buffer) > 0) {
        }
        close(line);
    });
    ProgramRun run = tree.Run({tree.ConfigPath()});
    // Another build of the door to set beside this one's figures.
    if (const char* door = std::getenv("FLOOD_BENCH_DOOR"))
        run.command = {door};
    run.environment["VELLAMORE_COM1"] = "tcp:127.0.0.1:" + std::to_string(port);
    run.timeout = flood + std::chrono::seconds(60);
    const ProgramResult result = RunVellamore(run);
    stop.store(true);
    shutdown(listener, SHUT_RDWR);
    caller.join();
    close(listener);
    return result.exitCode == 0 ? result.peakKilobytes : -1;
}

void FloodAt115200(benchmark::State& state)
{
    long quiet = 0, flooded = 0;
    std::size_t sent = 0, none = 0;
    for (auto _ : state) {
        quiet = CallPeakKilobytes(std::chrono::seconds(0), none);
        flooded = CallPeakKilobytes(FloodLength, sent);
        if (quiet < 0 || flooded < 0) {
            state.SkipWithError("a call did not end with exit code 0");
            return;
        }
    }
    state.counters["peak_kB_without_flood"] = benchmark::Counter(static_cast<double>(quiet));
    state.counters["peak_kB_with_flood"] = benchmark::Counter(static_cast<double>(flooded));
    state.counters["flood_growth_kB"] = benchmark::Counter(static_cast<double>(flooded - quiet));
    state.counters["flood_MB_sent"] = benchmark::Counter(static_cast<double>(sent) / (1024 * 1024));
    // The target: the flood costs at most a megabyte more.
    state.counters["within_1MB"] = benchmark::Counter(flooded - quiet <= 1024 ? 1 : 0);
}

BENCHMARK(FloodAt115200)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
