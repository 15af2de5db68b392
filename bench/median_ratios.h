#pragma once
// The benchmarks that set one program against another in one run: every
// case is repeated in random interleaving, the console shows each run as
// usual, and the medians of the named cases are kept so that the program can
// print their ratios at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class MedianKeeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }

    // Real and CPU time of a case's median run, or 0 when it did not run.
    double RealTime(const std::string& name) const { return Find(name).real; }
    double CpuTime(const std::string& name) const { return Find(name).cpu; }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    Times Find(const std::string& name) const
    {
        const auto found = medians_.find(name);
        return found == medians_.end() ? Times{} : found->second;
    }
    std::map<std::string, Times> medians_;
};

// Runs every registered case with `repetitions` interleaved repetitions
// (command-line flags still win) and gives the medians to `report`.
template <typename Report>
int RunWithMedians(int argc, char** argv, int repetitions, Report report)
{
    std::vector<std::string> defaults = {argv[0], "--benchmark_repetitions=" + std::to_string(repetitions),
                                         "--benchmark_enable_random_interleaving=true",
                                         "--benchmark_report_aggregates_only=true"};
    std::vector<char*> arguments;
    for (std::string& argument : defaults)
        arguments.push_back(argument.data());
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    MedianKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
    report(keeper);
    std::fflush(stdout);
    return 0;
}
