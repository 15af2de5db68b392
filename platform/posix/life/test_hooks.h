#pragma once
// What the tests reach in the host beyond the platform interface: the
// machine they script and watch (pc/machine.h), the clocks they hold, the
// screen they reset, the sleep and start they drive, and the ends they
// catch. Every hook that only tests call is declared here and defined in
// this room.
#include <cstdint>
#include <functional>

#include "platform/virtual_pc/life/program.h"
#include "platform/posix/life/host_clock.h"
#include "platform/virtual_pc/os/clock.h"
#include "platform/virtual_pc/pc/bios_tick.h"
#include "platform/virtual_pc/pc/machine.h"
#include "platform/virtual_pc/pc/video_memory.h"

// The final exit: the trap is called with the exit code instead of ending the
// process, and must not return (it throws).
using HostExitTrap = std::function<void(int exitCode)>;
void HostSetExitTrap(HostExitTrap trap);

// The fake monotonic clock: while it is on, it moves only when advanced
// (HostAdvanceFakeClock), or when the program sleeps.
void HostUseFakeClock(bool on);
// Fixes the time of day that ReadTimeOfDay gives (hundredths 0) until the
// override is cleared.
void HostSetTimeOfDayOverride(uint8_t hour, uint8_t minute, uint8_t second);
void HostClearTimeOfDayOverride();

// A blank screen (blanks in attribute 7), cursor top-left.
void HostVideoReset();

// As if Ctrl-C had been pressed at the keyboard.
void KeyboardRaiseBreak();
// Clears the hang-up flag after a test raised SIGHUP.
void ClearHangUpSignal();
