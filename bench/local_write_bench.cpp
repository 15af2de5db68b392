// Throughput of the local screen writer (LocalWrite: the ANSI interpreter
// into the console's cells) on three kinds of door output, against
// libvterm's and libtsm's screens on the same bytes and against the limit,
// a plain store of one cell per byte. All cases run interleaved in one
// program; the ratios of their medians (CPU time) are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <libtsm.h>
#include <random>
#include <string>
#include <vector>
#include <vterm.h>

#include "bench/median_ratios.h"
#include "platform/posix/life/test_hooks.h"
#include "platform/virtual_pc/pc/video_memory.h"
#include "screen/ansi.h"
#include "screen/console.h"
#include "screen/door_output.h"

namespace {

constexpr size_t InputBytes = 1024 * 1024;
constexpr int WorkRows = 23;
constexpr int WorkColumns = 80;
constexpr char WorkRegion[] = "\x1b[1;23r";

const char* const Words[] = {"the", "caller", "minutes", "door", "Vellamore", "sysop", "node", "time", "left",
                             "give", "back", "welcome", "to", "BBS", "files", "messages", "on", "line"};
constexpr size_t WordCount = sizeof Words / sizeof Words[0];

std::string Sequence(uint16_t attribute)
{
    const String built = BuildColorSequence(attribute);
    return std::string(reinterpret_cast<const char*>(built.chars), built.length);
}

std::string Number(unsigned value) { return std::to_string(value); }

// Lines of words ended by CR LF, the window scrolling at every line once it
// is full.
std::string PlainText()
{
    std::mt19937 random(1994);
    std::string out;
    while (out.size() < InputBytes) {
        const int words = 5 + static_cast<int>(random() % 10);
        for (int i = 0; i < words; ++i) {
            if (i > 0)
                out += ' ';
            out += Words[random() % WordCount];
        }
        out += "\r\n";
    }
    return out;
}

// ANSI art as drawing programs save it: rows of shade and block characters
// in runs of one to four, nearly every run in a colour of its own, written
// as the door's full colour sequences or as short changes of one colour.
std::string ColourArt()
{
    static const char Blocks[] = {'\xb0', '\xb1', '\xb2', '\xdb', '\xdc', '\xdf', ' '};
    std::mt19937 random(1995);
    std::string out;
    while (out.size() < InputBytes) {
        int column = 0;
        while (column < WorkColumns - 4) {
            const unsigned pick = random() % 10;
            if (pick < 4)
                out += Sequence(static_cast<uint16_t>(random() % 128));
            else if (pick < 7)
                out += "\x1b[" + Number(30 + random() % 8) + "m";
            else if (pick < 9)
                out += "\x1b[1;" + Number(30 + random() % 8) + ";" + Number(40 + random() % 8) + "m";
            const int run = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < run; ++i)
                out += Blocks[random() % sizeof Blocks];
            column += run;
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}

// A screen kept up to date in place: fields written at absolute places,
// short steps of the cursor, saved and restored places, clears to the end
// of the row; little text between the moves.
std::string CursorMotion()
{
    std::mt19937 random(1996);
    std::string out;
    while (out.size() < InputBytes) {
        const unsigned pick = random() % 10;
        if (pick < 4) {
            out += "\x1b[" + Number(1 + random() % WorkRows) + ";" + Number(1 + random() % 70) + "H";
            out += Number(random() % 1000);
        } else if (pick < 6) {
            static const char Steps[] = {'A', 'B', 'C', 'D'};
            out += "\x1b[";
            if (random() % 2 == 0)
                out += Number(1 + random() % 9);
            out += Steps[random() % 4];
            out += static_cast<char>('a' + random() % 26);
        } else if (pick < 8) {
            out += "\x1b[s\x1b[" + Number(1 + random() % WorkRows) + "H";
            out += Words[random() % WordCount];
            out += "\x1b[K\x1b[u";
        } else {
            out += "\x1b[H\x1b[" + Number(random() % 20) + "B\x1b[" + Number(random() % 60) + "C";
            out += Words[random() % WordCount];
        }
    }
    return out;
}

enum Input { PlainInput, ColourArtInput, CursorMotionInput, InputKinds };
const char* const InputNames[InputKinds] = {"plain_text", "colour_art", "cursor_motion"};

const std::string& Bytes(Input input)
{
    static const std::string bytes[InputKinds] = {PlainText(), ColourArt(), CursorMotion()};
    return bytes[input];
}

// LocalWrite takes texts of at most 255 bytes, as the door hands them over;
// the other screens get the same pieces.
const std::vector<String>& Texts(Input input)
{
    static std::vector<String> texts[InputKinds];
    std::vector<String>& pieces = texts[input];
    if (!pieces.empty())
        return pieces;
    const std::string& bytes = Bytes(input);
    for (size_t at = 0; at < bytes.size(); at += StringCapacity) {
        String text;
        text.Append(reinterpret_cast<const uint8_t*>(bytes.data() + at),
                    static_cast<uint16_t>(std::min<size_t>(StringCapacity, bytes.size() - at)));
        pieces.push_back(text);
    }
    return pieces;
}

void CountBytes(benchmark::State& state, Input input)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Bytes(input).size()));
}

void LocalWriteCase(benchmark::State& state, Input input)
{
    const std::vector<String>& texts = Texts(input);
    HostVideoReset();
    ConsoleInit();
    ConsoleSetWindow(1, 1, WorkColumns, WorkRows);
    EscBuffer.Clear();
    for (auto _ : state) {
        for (const String& text : texts)
            LocalWrite(text);
        benchmark::ClobberMemory();
    }
    CountBytes(state, input);
}

// The work window's cells, one stored for each byte in one attribute, the
// place wrapping at the window's end: what no screen writer can beat.
void CellStoreCase(benchmark::State& state, Input input)
{
    static uint16_t cells[WorkRows * WorkColumns];
    const std::vector<String>& texts = Texts(input);
    for (auto _ : state) {
        uint16_t at = 0;
        for (const String& text : texts) {
            for (uint8_t i = 0; i < text.length; ++i) {
                cells[at] = MakeCell(text.chars[i], PlainAttr);
                if (++at == WorkRows * WorkColumns)
                    at = 0;
            }
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(cells);
    }
    CountBytes(state, input);
}

// libvterm with its screen layer keeps a cell grid as the console does; its
// scroll region is the work window, and it takes the bytes as 8-bit
// characters (no UTF-8).
void LibvtermCase(benchmark::State& state, Input input)
{
    const std::vector<String>& texts = Texts(input);
    VTerm* vt = vterm_new(25, WorkColumns);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, WorkRegion, sizeof WorkRegion - 1);
    for (auto _ : state) {
        for (const String& text : texts)
            vterm_input_write(vt, reinterpret_cast<const char*>(text.chars), text.length);
        benchmark::ClobberMemory();
    }
    CountBytes(state, input);
    vterm_free(vt);
}

// libtsm's screen and its VT parser, which always reads UTF-8 (a byte above
// 127 that starts no sequence becomes a replacement character).
void LibtsmCase(benchmark::State& state, Input input)
{
    const std::vector<String>& texts = Texts(input);
    tsm_screen* screen = nullptr;
    tsm_vte* vte = nullptr;
    if (tsm_screen_new(&screen, nullptr, nullptr) != 0 || tsm_screen_resize(screen, WorkColumns, 25) != 0 ||
        tsm_vte_new(&vte, screen, [](tsm_vte*, const char*, size_t, void*) {}, nullptr, nullptr, nullptr) != 0) {
        state.SkipWithError("libtsm did not start");
        return;
    }
    tsm_vte_input(vte, WorkRegion, sizeof WorkRegion - 1);
    for (auto _ : state) {
        for (const String& text : texts)
            tsm_vte_input(vte, reinterpret_cast<const char*>(text.chars), text.length);
        benchmark::ClobberMemory();
    }
    CountBytes(state, input);
    tsm_vte_unref(vte);
    tsm_screen_unref(screen);
}

using Case = void (*)(benchmark::State&, Input);
struct Engine {
    const char* name;
    Case run;
};
const Engine Engines[] = {
    {"LocalWrite", LocalWriteCase},
    {"Libvterm", LibvtermCase},
    {"Libtsm", LibtsmCase},
    {"CellStoreLimit", CellStoreCase},
};

std::string CaseName(const char* engine, Input input) { return std::string(engine) + "/" + InputNames[input]; }

void RegisterCases()
{
    for (int input = 0; input < InputKinds; ++input)
        for (const Engine& engine : Engines)
            benchmark::RegisterBenchmark(CaseName(engine.name, static_cast<Input>(input)).c_str(), engine.run,
                                         static_cast<Input>(input))
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2);
}

void PrintRatios(const MedianKeeper& medians)
{
    std::printf("\nLocalWrite against the others (medians of CPU time; above 1 is faster):\n");
    std::printf("%-14s %12s %12s %18s %12s\n", "input", "x libvterm", "x libtsm", "share of limit", "LocalWrite");
    for (int input = 0; input < InputKinds; ++input) {
        const Input kind = static_cast<Input>(input);
        const double ours = medians.CpuTime(CaseName("LocalWrite", kind));
        if (ours <= 0)
            continue;
        const double megabytes = static_cast<double>(Bytes(kind).size()) / 1e6;
        std::printf("%-14s %12.2f %12.2f %17.1f%% %8.0f MB/s\n", InputNames[input],
                    medians.CpuTime(CaseName("Libvterm", kind)) / ours, medians.CpuTime(CaseName("Libtsm", kind)) / ours,
                    100.0 * medians.CpuTime(CaseName("CellStoreLimit", kind)) / ours, megabytes / (ours / 1e3));
    }
}

} // namespace

int main(int argc, char** argv)
{
    RegisterCases();
    return RunWithMedians(argc, argv, 7, PrintRatios);
}
