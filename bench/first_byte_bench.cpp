// How soon the caller hears from the door: from the exec of the program to
// the first byte on a TCP line that the door dials, against a trivial C
// program that dials the same way and writes one byte (first_byte_peer.c).
// The two run interleaved in one program; the ratio of their medians is
// printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/median_ratios.h"
#include "bench/gap_call.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/loopback.h"
#include "tests/support/run_program.h"

namespace {

constexpr int FirstByteWaitMilliseconds = 10000;

// Seconds from the fork of `arguments` to the first byte it writes on a line
// it dials, or a negative number when no byte came. The program is killed
// once the byte is there.
double SecondsToFirstByte(const std::vector<std::string>& arguments, std::vector<std::string> environment)
{
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    environment.push_back("VELLAMORE_COM1=tcp:127.0.0.1:" + std::to_string(port));
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
        ExecProgram(arguments, environment);
    double seconds = -1;
    pollfd waiting{listener, POLLIN, 0};
    if (poll(&waiting, 1, FirstByteWaitMilliseconds) == 1) {
        const int line = accept(listener, nullptr, nullptr);
        char first = 0;
        if (line >= 0 && recv(line, &first, 1, 0) == 1)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (line >= 0)
            close(line);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(listener);
    return seconds;
}

void TimeFirstBytes(benchmark::State& state, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment)
{
    for (auto _ : state) {
        const double seconds = SecondsToFirstByte(arguments, environment);
        if (seconds < 0) {
            state.SkipWithError("no first byte came");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void DoorFirstByte(benchmark::State& state)
{
    BbsTree tree;
    PrepareGapCall(tree);
    const ProgramRun run = tree.Run({tree.ConfigPath()});
    std::vector<std::string> environment = {"VELLAMORE_SCREEN=none"};
    for (const auto& [name, value] : run.environment)
        environment.push_back(name + "=" + value);
    std::vector<std::string> arguments = {VELLAMORE_BINARY};
    arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
    TimeFirstBytes(state, arguments, environment);
}
BENCHMARK(DoorFirstByte)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void TrivialProgramFirstByte(benchmark::State& state) { TimeFirstBytes(state, {FIRST_BYTE_PEER}, {}); }
BENCHMARK(TrivialProgramFirstByte)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintRatio(const MedianKeeper& medians)
{
    const double door = medians.RealTime("DoorFirstByte");
    const double trivial = medians.RealTime("TrivialProgramFirstByte");
    if (door <= 0 || trivial <= 0)
        return;
    std::printf("\nExec to the first byte on the line (medians): the door %.2f ms, a trivial C program %.2f ms: "
                "%.2fx\n",
                door, trivial, door / trivial);
}

} // namespace

int main(int argc, char** argv) { return RunWithMedians(argc, argv, 41, PrintRatio); }
