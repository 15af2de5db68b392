#pragma once
// The ends of the program. One shut-down hook slot: at every end the slot is
// emptied and its routine run, so the routine runs exactly once.
#include <stdint.h>

#include "base/exit_codes.h"

using ShutdownRoutine = void (*)();

extern constinit ShutdownRoutine ShutdownHook;

// True while the shut-down hook runs. A Ctrl-Break pressed then is not
// taken: it would cut the shut-down short and leave the port hooked.
bool ShutdownRunning();

// Runs the shut-down hook and ends the program with the exit code.
[[noreturn]] void EndProgram(uint8_t exitCode);

// A fatal run-time error: runs the shut-down hook, writes
// "Runtime error NNN at SSSS:OOOO." and CR LF to standard output and ends
// with the error number as exit code. The location names the failing call.
[[noreturn]] void RunError(uint16_t errorNumber, uint16_t segment, uint16_t offset);
