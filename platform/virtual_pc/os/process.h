#pragma once
// The process on its operating system: the system's own steps of the start,
// standard output and error, and the exit. Each system room defines them.
#include <cstdint>
#include <string>

// After the settings are read and the drives mapped: the system's own
// set-up (its signals or console events, the sysop's screen and keyboard,
// its services), each registering what the end gives back
// (AtProgramEnd of life/program.h).
void StartSystem();

// Writes standard output's held `text` where it belongs (standard error when
// a line runs on standard output), and a copy of a report on standard error
// when no screen showed it (`screenShown`) and standard error is elsewhere.
void WriteHeldOutput(const std::string& text, bool screenShown);

// A set-up message's bytes (code page 437, CR LF at its end) on standard
// error, as the system's log keeps text.
void CopyMessageToStandardError(const uint8_t* bytes, uint16_t count);

// Ends the process with `exitCode`, its output flushed.
[[noreturn]] void ExitNow(uint8_t exitCode);
