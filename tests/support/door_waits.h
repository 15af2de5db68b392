#pragma once
// The door's waits as a caller measures them, and the check that a measured
// wait lies within its bounds on both sides.
#include <gtest/gtest.h>

// One BIOS tick: 65536 pulses of the 1193182 Hz timer.
constexpr double TickSeconds = 65536.0 / 1193182.0;
// The RIP probe's waits for a first answer byte: 54 tick changes from
// 2400 bps on, 108 below; and the quiet gap of 18 that ends an answer.
constexpr double AnswerWaitSeconds = 54 * TickSeconds;
constexpr double SlowLineAnswerWaitSeconds = 108 * TickSeconds;
constexpr double QuietSecond = 18 * TickSeconds;
// What a busy shared machine may add to a wait that a caller measures.
constexpr double BusyMachineAllowance = 1.5;

// A wait of `waitSeconds` counted in tick changes, measured from its start
// to the arrival of bytes that took `lineSeconds` on the line: no shorter
// than the wait less the one tick that may pass at once, no longer than the
// wait, the line time and `allowance`.
::testing::AssertionResult WaitedFor(double measured, double waitSeconds, double lineSeconds = 0,
                                     double allowance = BusyMachineAllowance);

// Seconds that `bytes` bytes take on a line at `bitsPerSecond` (10 bits each).
double LineSeconds(std::size_t bytes, double bitsPerSecond);
