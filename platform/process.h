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

// The node that the sysop's setting VELLAMORE_NODE names: 1 to 255,
// NodeSettingUnset without one, NodeSettingRefused for a value that is no
// node number.
constexpr int16_t NodeSettingUnset = 0;
constexpr int16_t NodeSettingRefused = -1;
int16_t NodeSetting();

// A line for the sysop that the caller must not see and that no screen
// needs to show: where the platform keeps such lines (the host's standard
// error, at the end), or nowhere.
void NoteForSysop(const String& text);

// Gives back what the platform took over at start and ends the process.
[[noreturn]] void ExitProcess(uint8_t exitCode);
