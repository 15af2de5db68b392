#include "platform/virtual_pc/os/clock.h"

#include "platform/windows/api/windows_api.h"


namespace {

constexpr uint64_t NanosecondsPerSecond = 1000000000;
constexpr uint8_t MillisecondsPerHundredth = 10;

uint64_t CounterFrequency()
{
    static const uint64_t frequency = [] {
        LARGE_INTEGER value{};
        QueryPerformanceFrequency(&value);
        return static_cast<uint64_t>(value.QuadPart);
    }();
    return frequency;
}

} // namespace

uint64_t MonotonicNanoseconds()
{
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    const uint64_t ticks = static_cast<uint64_t>(count.QuadPart);
    const uint64_t frequency = CounterFrequency();
    // Split so that the product stays in 64 bits.
    return ticks / frequency * NanosecondsPerSecond + ticks % frequency * NanosecondsPerSecond / frequency;
}

TimeOfDay LocalTimeOfDay()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return TimeOfDay{static_cast<uint8_t>(now.wHour), static_cast<uint8_t>(now.wMinute),
                     static_cast<uint8_t>(now.wSecond),
                     static_cast<uint8_t>(now.wMilliseconds / MillisecondsPerHundredth)};
}
