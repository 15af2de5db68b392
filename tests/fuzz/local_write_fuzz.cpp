// Feeds arbitrary bytes to the local ANSI interpreter in chunks of random
// length, as door output arrives, and checks that the cursor never leaves
// the work window and that nothing is written to the status rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

#include "platform/host/life/test_hooks.h"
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
    const VideoState& video = HostVideo();
    Check(video.cursorColumn == ConsoleColumn() - 1 && video.cursorRow == ConsoleRow() - 1);
    for (uint16_t i = WorkRows * ScreenColumns; i < ScreenCells; ++i)
        Check(video.cells[i] == StatusCell);
    Check(EscBuffer.length <= StringCapacity);
    Check(EscBuffer.length < 2 || EscBuffer.chars[1] == '[');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetScreen();
    FuzzedDataProvider input(data, size);
    while (input.remaining_bytes() > 0) {
        const size_t length = input.ConsumeIntegralInRange<size_t>(0, StringCapacity);
        const std::vector<uint8_t> chunk = input.ConsumeBytes<uint8_t>(length);
        String text;
        text.Append(chunk.data(), static_cast<uint16_t>(chunk.size()));
        LocalWrite(text);
        CheckInvariants();
    }
    return 0;
}
