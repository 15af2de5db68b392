#pragma once
// Set-up messages and the run-time error report on standard error as plain
// text, so that a BBS's log keeps them, when no local screen shows them.
#include <cstdint>
#include <string>

// A set-up message's bytes in code page 437, CR LF at its end; written at
// once unless the local screen is drawn.
void HostCopySetupMessage(const uint8_t* bytes, uint16_t count);
// The run-time error report that standard output got through `fd`;
// `screenShown` tells whether a local screen was drawn in this run.
void HostCopyReport(const std::string& report, int fd, bool screenShown);
