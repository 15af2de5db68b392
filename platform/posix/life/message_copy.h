#pragma once
// Set-up messages and the run-time error report on standard error as plain
// text, so that a BBS's log keeps them, when no local screen shows them.
#include <cstdint>
#include <string>

// A set-up message (CopyMessageToStandardError of os/process.h) goes out
// in the terminal's character set, lines ending in LF.
// The run-time error report that standard output got through `fd`;
// `screenShown` tells whether a local screen was drawn in this run.
void HostCopyReport(const std::string& report, int fd, bool screenShown);
