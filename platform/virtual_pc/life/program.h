#pragma once
// The life of the program on the virtual PC, the same on every system: its
// start, its arguments, its standard output and its end. The system's own
// steps are those of os/process.h.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/exit_codes.h"

// Sets up the virtual PC from the settings (drives, the system's own start,
// links, the screen dump) with the program's arguments (argv[0] excluded).
void StartProgram(const std::vector<std::string>& arguments);
const std::vector<std::string>& ProgramArguments();
// The arguments alone, for a start that is no call (the check of a set-up).
void KeepProgramArguments(const std::vector<std::string>& arguments);

// Builds the machine with a UART at each COM address that has a link:
// `comLinks` holds the link settings of COM1 to COM4 (empty or "none": no
// UART). Called once by StartProgram. A bad link setting ends the process
// with exit code 1.
void StartComPorts(const std::array<std::string, 4>& comLinks);

// A bad setting: its message on standard error, then the end with exit code 1.
[[noreturn]] void RefuseSetting(const std::string& error);

// Runs at the end of the program, after the shut-down hook, latest
// registered first. Used for the screen dump, links, the terminal or console.
void AtProgramEnd(std::function<void()> action);

// Standard output waits until the end of the program, after the terminal or
// console has been given back: written while the door's screen is up it
// would be lost with that screen.
void HoldStandardOutput(const uint8_t* bytes, uint16_t count);

// Runs the end actions, writes the standard output held back and ends the
// process with `exitCode`.
[[noreturn]] void FinishProgram(uint8_t exitCode);

// An end that takes the place of FinishProgram's own (the check of a set-up
// reports what it found instead of ending a call); it must not return.
void ReplaceProgramFinish(std::function<void(uint8_t exitCode)> finish);
