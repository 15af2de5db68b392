#pragma once
// The fuzzers' assertion: a property that does not hold names its place and
// aborts, which libFuzzer reports as a crash and keeps the input of.
#include <cstdio>
#include <cstdlib>

inline void Check(bool holds, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "%s:%d: the checked property does not hold\n", file, line);
    std::abort();
}
