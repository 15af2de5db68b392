/*
 * Puts the process to sleep until a deadline or until a COM line has something to report. The
 * machine first says how long to wait; the descriptors of its lines then go into one ppoll, and
 * each entry with an event is passed back to the machine by COM number. Under the fake clock
 * nothing waits: the clock jumps instead.
 */
#include "platform/virtual_pc/os/clock.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <optional>

#include "platform/posix/life/host_clock.h"
#include "platform/virtual_pc/pc/machine.h"

namespace {

constexpr int ComCount = Uart::ComPortCount;
constexpr uint64_t NanosecondsPerSecond = 1000000000;

} // namespace

void SleepUntil(uint64_t deadline)
{
    if (HostFakeClockActive()) {
        const uint64_t real = MonotonicNanoseconds();
        // Tests: no lead; the sleep is the clock's advance to what comes first.
        const uint64_t target = std::min(deadline, MachineNextEventTime());
        // A target already reached must not get here: the unsigned difference would wrap to a huge
        // advance.
        if (target > real)
            HostAdvanceFakeClock(target - real);
        return;
    }
    const std::optional<uint64_t> wait = MachinePrepareSleep(deadline);
    if (!wait)
        return;

    std::array<pollfd, 2 * ComCount> descriptors{};
    std::array<int, 2 * ComCount> watchedCom{};
    nfds_t count = 0;
    auto watch = [&](int com, int fd, short events) {
        if (fd < 0)
            return;
        // A socket that is both wake and writable descriptor gets one entry with POLLIN and
        // POLLOUT joined.
        for (nfds_t i = 0; i < count; ++i) {
            if (descriptors[i].fd == fd) {
                descriptors[i].events = static_cast<short>(descriptors[i].events | events);
                return;
            }
        }
        descriptors[count] = pollfd{fd, events, 0};
        watchedCom[count] = com;
        ++count;
    };
    const std::array<MachineLineWatch, ComCount> lines = MachineLineWatches();
    for (int com = 1; com <= ComCount; ++com) {
        watch(com, lines[com - 1].wake, POLLIN);
        watch(com, lines[com - 1].writable, POLLOUT);
    }
    // A wait of 1500000000 becomes 1 s and 500000000 ns, as tv_nsec must stay below one second.
    const timespec pause{static_cast<time_t>(*wait / NanosecondsPerSecond),
                         static_cast<long>(*wait % NanosecondsPerSecond)};
    if (count == 0) {
        nanosleep(&pause, nullptr);
        return;
    }
    const int ready = ppoll(descriptors.data(), count, &pause, nullptr);
    for (nfds_t i = 0; i < count; ++i)
        // A signal (a hang-up, a break) may have changed any line.
        if (descriptors[i].revents != 0 || (ready < 0 && errno == EINTR))
            MachineLineHasNews(watchedCom[i]);
}
