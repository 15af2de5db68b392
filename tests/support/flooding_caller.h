#pragma once
// A RIP terminal that floods the door's line: it answers the door's RIP
// query with "R", then sends far beyond the line's rate (64 KB every 10 ms,
// as much as the kernel takes) until `length` has passed or `stop` is set.
#include <atomic>
#include <chrono>
#include <cstddef>

// On the caller's connected socket `line`; `sent` counts the flood's bytes.
void AnswerRipAndFlood(int line, std::chrono::steady_clock::duration length, const std::atomic<bool>& stop,
                       std::size_t& sent);
