// CPU time of a whole remote run against its wall time: a caller on TCP
// that never answers the RIP query (3 s wait), the title (4 s) and the
// give-back. Almost all of it is waiting, which must cost almost no CPU.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sys/resource.h>

#include "bench/gap_call.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/scripted_caller.h"

namespace {

double ChildrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void RemoteRunWithoutRipAnswer(benchmark::State& state)
{
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        BbsTree tree;
        PrepareGapCall(tree);
        auto caller = ScriptedCaller::WaitingForTheDoor({});
        ProgramRun run = tree.Run({tree.ConfigPath()});
        run.environment["VELLAMORE_COM1"] = caller->Setting();
        const double cpuBefore = ChildrenCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const ProgramResult result = RunVellamore(run);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double used = ChildrenCpuSeconds() - cpuBefore;
        caller->Finish();
        if (result.exitCode != 0) {
            state.SkipWithError("the door did not end with exit code 0");
            return;
        }
        state.SetIterationTime(seconds);
        cpu += used;
        wall += seconds;
    }
    state.counters["cpu_s_per_run"] = benchmark::Counter(cpu / state.iterations());
    state.counters["wall_s_per_run"] = benchmark::Counter(wall / state.iterations());
    state.counters["cpu_pct_of_wall"] = benchmark::Counter(100.0 * cpu / wall);
}

BENCHMARK(RemoteRunWithoutRipAnswer)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
