#pragma once
// The process: command line, standard output and the end.
#include <stdint.h>

#include "base/short_string.h"
#include "platform/core_entries.h"

// Number of command-line arguments, not counting the program name.
uint8_t ArgumentCount();
// Argument `index`, counted from 1; empty when there is no such argument.
void GetArgument(uint8_t index, String& argument);

void WriteStandardOutput(const uint8_t* bytes, uint16_t count);

// A copy of a set-up message for where the local screen may not be seen: its
// text in code page 437 without the bells, CR LF at its end. A platform
// whose local screen is always there drops it.
void CopySetupMessage(const uint8_t* bytes, uint16_t count);

// One line for the sysop's log on standard error, without its line end,
// which the platform adds: what the door mended that it found amiss. A
// platform whose local screen is the terminal writes it once the terminal
// is given back.
void WriteStandardErrorLine(const uint8_t* bytes, uint16_t count);

// Gives back what the platform took over at start and ends the process.
[[noreturn]] void ExitProcess(uint8_t exitCode);
