// Feeds arbitrary bytes to the local ANSI interpreter in chunks of random
// length, as door output arrives, and checks that the cursor never leaves
// the work window and that nothing is written to the status rows; then
// feeds the same bytes once more one LocalAnsiChar at a time and checks that
// after every chunk the screen, the cursor and the interpreter's state are
// exactly what LocalWrite's runs left.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

#include "platform/posix/life/test_hooks.h"
#include "platform/video.h"
#include "screen/ansi.h"
#include "screen/console.h"
#include "screen/status_line.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr uint8_t WorkRows = WorkWindowBottom;
constexpr uint16_t StatusCell = StatusAttr << 8 | 'S';

void ResetScreen()
{
    HostVideoReset();
    for (uint16_t i = WorkRows * ScreenColumns; i < ScreenCells; ++i)
        VideoWriteCell(i, StatusCell);
    ConsoleInit();
    ConsoleSetWindow(1, 1, ScreenColumns, WorkRows);
    LocalAttr = PlainAttr;
    EscBuffer.Clear();
    EscSavedColumn = 1;
    EscSavedRow = 1;
}

void CheckInvariants()
{
    Check(ConsoleColumn() >= 1 && ConsoleColumn() <= ScreenColumns);
    Check(ConsoleRow() >= 1 && ConsoleRow() <= WorkRows);
    const VideoState& video = VideoMemoryState();
    Check(video.cursorColumn == ConsoleColumn() - 1 && video.cursorRow == ConsoleRow() - 1);
    for (uint16_t i = WorkRows * ScreenColumns; i < ScreenCells; ++i)
        Check(video.cells[i] == StatusCell);
    Check(EscBuffer.length <= StringCapacity);
    Check(EscBuffer.length < 2 || EscBuffer.chars[1] == '[');
}

// Everything a write can change.
struct Snapshot {
    VideoState video;
    uint8_t column;
    uint8_t row;
    uint8_t attribute;
    String escBuffer;
    int16_t savedColumn;
    int16_t savedRow;

    static Snapshot Take()
    {
        return {VideoMemoryState(), ConsoleColumn(), ConsoleRow(), LocalAttr, EscBuffer, EscSavedColumn, EscSavedRow};
    }

    bool operator==(const Snapshot& other) const
    {
        return std::memcmp(&video, &other.video, sizeof video) == 0 && column == other.column &&
               row == other.row && attribute == other.attribute && escBuffer == other.escBuffer &&
               savedColumn == other.savedColumn && savedRow == other.savedRow;
    }
};

std::vector<String> Chunks(const uint8_t* data, size_t size)
{
    std::vector<String> chunks;
    FuzzedDataProvider input(data, size);
    while (input.remaining_bytes() > 0) {
        const size_t length = input.ConsumeIntegralInRange<size_t>(0, StringCapacity);
        const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(length);
        String text;
        text.Append(bytes.data(), static_cast<uint16_t>(bytes.size()));
        chunks.push_back(text);
    }
    return chunks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<String> chunks = Chunks(data, size);
    std::vector<Snapshot> afterRuns;
    ResetScreen();
    for (const String& text : chunks) {
        LocalWrite(text);
        CheckInvariants();
        afterRuns.push_back(Snapshot::Take());
    }
    ResetScreen();
    for (size_t i = 0; i < chunks.size(); ++i) {
        for (uint8_t at = 0; at < chunks[i].length; ++at)
            LocalAnsiChar(chunks[i].chars[at]);
        Check(Snapshot::Take() == afterRuns[i]);
    }
    return 0;
}
