#include "tests/support/door_waits.h"

// A little below the shortest wait for the caller's own clock and the
// scheduling of its thread.
constexpr double MeasuringSlack = 0.05;

::testing::AssertionResult WaitedFor(double measured, double waitSeconds, double lineSeconds, double allowance)
{
    const double fewest = waitSeconds - TickSeconds - MeasuringSlack;
    const double most = waitSeconds + lineSeconds + allowance;
    if (measured >= fewest && measured <= most)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << measured << " s, not between " << fewest << " and " << most
                                         << " s";
}

double LineSeconds(std::size_t bytes, double bitsPerSecond) { return static_cast<double>(bytes) * 10 / bitsPerSecond; }
