#pragma once
// Set-up messages and the run-time error report on standard error, so that
// a BBS's log keeps them, when no console shows the door's screen. The text
// stays in code page 437 with CR LF, as a Windows console shows it.
#include <array>
#include <cstdint>
#include <string>

void WindowsCopySetupMessage(const uint8_t* bytes, uint16_t count);
// The run-time error report that went to `output`; `screenShown` tells
// whether the console showed the door's screen in this run.
void WindowsCopyReport(const std::string& report, void* output, bool screenShown);
// A line for the sysop on standard error, as printf formats it.
void WindowsNote(const char* format, ...);

// A BBS that gives the door its caller's line as standard error as well
// would show the caller every line written there for the sysop: such a
// standard error takes nothing from the door. Its line is the one that
// "stdio" or "fd:N" of a COM setting names, or the socket DOOR32.SYS hands
// down, when Windows says it is the same object (one handle, or two that
// CompareObjectHandles finds alike; a COM port cannot be told apart).
void WindowsKeepStandardErrorOffTheLines(const std::array<std::string, 4>& comLinks);
void WindowsKeepStandardErrorOffTheLine(int handle);
