#pragma once
// In tests the end of the program throws instead of ending the process.
#include "platform/virtual_pc/life/program.h"
#include "platform/posix/life/test_hooks.h"

struct ProgramEnded {
    int exitCode;
};

inline void TrapProgramEnds()
{
    HostSetExitTrap([](int exitCode) { throw ProgramEnded{exitCode}; });
}

inline void ReleaseProgramEnds() { HostSetExitTrap(nullptr); }
