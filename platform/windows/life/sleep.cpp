#include "platform/virtual_pc/os/clock.h"

#include "platform/windows/api/windows_api.h"

#include <array>
#include <optional>

#include "platform/virtual_pc/pc/machine.h"
#include "platform/windows/console/control_events.h"
#include "platform/windows/links/wait_handle.h"

namespace {

constexpr int ComCount = Uart::ComPortCount;
constexpr uint64_t NanosecondsPerMillisecond = 1000000;

} // namespace

void SleepUntil(uint64_t deadline)
{
    const std::optional<uint64_t> wait = MachinePrepareSleep(deadline);
    if (!wait)
        return;

    std::array<HANDLE, 2 * ComCount + 1> handles{};
    std::array<int, 2 * ComCount + 1> watchedCom{};
    DWORD count = 0;
    auto watch = [&](int com, int wait) {
        if (wait == NoWaitHandle)
            return;
        handles[count] = HandleFromWait(wait);
        watchedCom[count] = com;
        ++count;
    };
    const std::array<MachineLineWatch, ComCount> lines = MachineLineWatches();
    for (int com = 1; com <= ComCount; ++com) {
        watch(com, lines[com - 1].wake);
        watch(com, lines[com - 1].writable);
    }
    handles[count] = ControlEvent();
    watchedCom[count] = 0;
    ++count;

    // Rounded up: a wait that ends a little early would only sleep again.
    const DWORD milliseconds = static_cast<DWORD>((*wait + NanosecondsPerMillisecond - 1) / NanosecondsPerMillisecond);
    const DWORD woken = WaitForMultipleObjects(count, handles.data(), FALSE, milliseconds);
    if (woken == WAIT_TIMEOUT || woken == WAIT_FAILED)
        return;
    // The wait names the first handle set; every line whose handle is set has news.
    for (DWORD i = 0; i < count; ++i)
        if (watchedCom[i] != 0 && WaitForSingleObject(handles[i], 0) == WAIT_OBJECT_0)
            MachineLineHasNews(watchedCom[i]);
}
