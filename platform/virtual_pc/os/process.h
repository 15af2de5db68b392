#pragma once
// The process on its operating system: the system's own steps of the start,
// standard output and error, and the exit. Each system room defines them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ProgramSettings; // settings/settings.h

// The settings for a run with the program's `arguments`: the environment's,
// and a settings file's where the system reads one (the file that
// VELLAMORE_SETTINGS names, or vellamore.ini beside the configuration
// file). Leaves the drives mounted as the environment maps them. Sets
// `error` for a setting the program cannot take or a file it cannot read.
ProgramSettings LoadSettings(const std::vector<std::string>& arguments, std::string& error);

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

// True while a check of the set-up runs (`vellamore --check`): the caller's
// line is looked at, not taken, and no set-up message is copied.
bool CheckingSetUp();
// The socket a DOOR32.SYS handed over, for the check to look at.
void NoteCallerSocketForCheck(int handle, bool telnet);

// A BBS that gives the door its caller's line as standard error as well
// would show the caller every line written there for the sysop: such a
// standard error takes nothing from the door from then on. The line is one
// that a COM setting names and the process holds already (stdio, fd:N,
// tty:DEVICE), or the socket `handle` that DOOR32.SYS hands down.
void KeepStandardErrorOffTheLines(const std::array<std::string, 4>& comLinks);
void KeepStandardErrorOffTheLine(int handle);
// A line for the sysop on standard error now, as printf formats it
// ("vellamore: ..." and its line end); nothing when standard error is the
// caller's line.
void SysopLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the process with `exitCode`, its output flushed.
[[noreturn]] void ExitNow(uint8_t exitCode);
