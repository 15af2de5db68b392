#pragma once
// The life of the Windows program: its start, its arguments, its standard
// output and its end.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Sets up the program from the environment (drives, links, console) with
// its arguments (the program's name excluded).
void WindowsStart(const std::vector<std::string>& arguments);
const std::vector<std::string>& WindowsArguments();

// Runs at the end of the program, after the shut-down hook, latest
// registered first.
void WindowsAtExit(std::function<void()> action);

// Standard output waits until the end of the program: the console shows
// the door's screen until then.
void WindowsHoldStandardOutput(const uint8_t* bytes, uint16_t count);

// Runs the end actions, writes the standard output held back and ends the
// process with `exitCode`.
[[noreturn]] void WindowsEnd(uint8_t exitCode);
