// Throughput of the local ANSI interpreter on a few megabytes of door-like
// output (colour changes, cursor moves, text, line feeds that scroll the
// work window), and the same bytes through libvterm's screen for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include <vterm.h>

#include "platform/host/life/test_hooks.h"
#include "screen/ansi.h"
#include "screen/console.h"
#include "screen/door_output.h"

namespace {

constexpr size_t InputBytes = 4 * 1024 * 1024;
constexpr int WorkRows = 23;

const char* const Words[] = {"the", "caller", "minutes", "door", "Vellamore", "sysop", "node", "time", "left",
                             "give", "back", "welcome", "to", "BBS", "files", "messages", "on", "line"};

std::string Sequence(uint16_t attribute)
{
    const String built = BuildColorSequence(attribute);
    return std::string(reinterpret_cast<const char*>(built.chars), built.length);
}

// Lines of words in changing colours, boxes drawn with cursor moves and
// line-drawing characters, clears to the end of the line, and now and then
// a clear of the window; about one byte in four belongs to a sequence.
std::string GenerateDoorOutput()
{
    std::mt19937 random(1994);
    std::string out;
    out.reserve(InputBytes + 4096);
    while (out.size() < InputBytes) {
        const unsigned pick = random() % 100;
        if (pick < 70) {
            const int words = 3 + static_cast<int>(random() % 8);
            for (int i = 0; i < words; ++i) {
                if (random() % 3 == 0)
                    out += Sequence(static_cast<uint16_t>(random() % 128));
                out += Words[random() % (sizeof Words / sizeof Words[0])];
                out += ' ';
            }
            out += "\x1b[K\r\n";
        } else if (pick < 90) {
            const int row = 1 + static_cast<int>(random() % (WorkRows - 2));
            const int column = 1 + static_cast<int>(random() % 60);
            out += Sequence(0x1F);
            out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
            out += "\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbb";
            out += "\x1b[B\x1b[10D\xba Menu   \xba";
            out += "\x1b[B\x1b[10D\xc8\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbc";
            out += "\x1b[" + std::to_string(1 + random() % 3) + "A\x1b[5C";
            out += "\x1b[" + std::to_string(WorkRows) + ";1H";
        } else if (pick < 99) {
            out += Sequence(static_cast<uint16_t>(random() % 256));
            out += "\tscore:\t" + std::to_string(random() % 100000) + "\r\n";
        } else {
            out += "\x1b[0m\x1b[2J";
        }
    }
    return out;
}

const std::string& DoorOutput()
{
    static const std::string output = GenerateDoorOutput();
    return output;
}

// LocalWrite takes texts of at most 255 bytes, as the door hands them over.
std::vector<String> SplitIntoTexts(const std::string& bytes)
{
    std::vector<String> texts;
    for (size_t at = 0; at < bytes.size(); at += StringCapacity) {
        const size_t length = std::min<size_t>(StringCapacity, bytes.size() - at);
        String text;
        text.Append(reinterpret_cast<const uint8_t*>(bytes.data() + at), static_cast<uint16_t>(length));
        texts.push_back(text);
    }
    return texts;
}

void LocalWriteThroughput(benchmark::State& state)
{
    const std::vector<String> texts = SplitIntoTexts(DoorOutput());
    HostVideoReset();
    ConsoleInit();
    ConsoleSetWindow(1, 1, 80, WorkRows);
    EscBuffer.Clear();
    for (auto _ : state) {
        for (const String& text : texts)
            LocalWrite(text);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(DoorOutput().size()));
}
BENCHMARK(LocalWriteThroughput)->Unit(benchmark::kMillisecond);

// libvterm with its screen layer keeps a cell grid as the console does; its
// scroll region is set to the work window, and it takes the bytes as 8-bit
// characters (no UTF-8), in the same 255-byte pieces.
void LibvtermThroughput(benchmark::State& state)
{
    const std::string& bytes = DoorOutput();
    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    const char region[] = "\x1b[1;23r";
    vterm_input_write(vt, region, sizeof region - 1);
    for (auto _ : state) {
        for (size_t at = 0; at < bytes.size(); at += StringCapacity)
            vterm_input_write(vt, bytes.data() + at, std::min<size_t>(StringCapacity, bytes.size() - at));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    vterm_free(vt);
}
BENCHMARK(LibvtermThroughput)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
