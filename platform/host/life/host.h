#pragma once
// The life of the host program: its start, its arguments, its standard
// output and its end.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/exit_codes.h"

// Sets up the host from the environment (drives, links, screen, keyboard)
// with the program's arguments (argv[0] excluded).
void HostStart(const std::vector<std::string>& arguments);
const std::vector<std::string>& HostArguments();

// The start of a check of the set-up: the arguments, the settings, the
// drives and the character set; no terminal, keyboard, signal or line.
// Returns the settings' error (empty when they are good) instead of ending.
std::string HostStartCheck(const std::vector<std::string>& arguments);

// Builds the machine with a UART at each COM address that has a link:
// `comLinks` holds the link settings of COM1 to COM4 (empty or "none": no
// UART). Called once by HostStart. A bad link setting ends the process with
// exit code 1.
void StartComPorts(const std::array<std::string, 4>& comLinks);

// Runs at the end of the program, after the shut-down hook, latest
// registered first. Used for the screen dump, links and the terminal.
void HostAtExit(std::function<void()> action);

// Standard output waits until the end of the program, after the terminal has
// been given back: written while the door's screen is up it would be lost
// with that screen.
void HostHoldStandardOutput(const uint8_t* bytes, uint16_t count);

// Runs the end actions, writes the standard output held back and ends the
// process with `exitCode`.
[[noreturn]] void HostEnd(uint8_t exitCode);

// An end that takes the place of HostEnd's own (the check of a set-up
// reports what it found instead of ending a call); it must not return.
void HostReplaceEnd(std::function<void(uint8_t exitCode)> end);
