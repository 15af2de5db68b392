#pragma once
// Set-up messages and the run-time error report on standard error, so that
// a BBS's log keeps them, when no console shows the door's screen. The text
// stays in code page 437 with CR LF, as a Windows console shows it.
#include <cstdint>
#include <string>

// A set-up message (CopyMessageToStandardError of os/process.h) goes out
// as it is.
// The run-time error report that went to `output`; `screenShown` tells
// whether the console showed the door's screen in this run.
void WindowsCopyReport(const std::string& report, void* output, bool screenShown);
// SysopLine and the keeping of standard error off the caller's line
// (os/process.h): on Windows the line is the one that "stdio" or "fd:N" of
// a COM setting names, or the socket DOOR32.SYS hands down, when Windows
// says it is the same object (one handle, or two that CompareObjectHandles
// finds alike; a COM port cannot be told apart).
