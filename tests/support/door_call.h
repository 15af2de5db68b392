#pragma once
// What a caller with an ANSI terminal receives from a whole run of the door
// on a telnet line, and a shell command run for an end-to-end test.
#include <string>

#include "tests/support/scripted_caller.h"

// WILL/DO BINARY, WILL/DO SUPPRESS-GO-AHEAD, WILL ECHO.
extern const std::string TelnetOpening;

// The notice after the version number, taken from what arrived up to the
// next control byte; empty when the title never came.
std::string NoticeIn(const std::string& received);

// Clear, RIP query, the title in light green, the fade and the closing colours.
std::string AnsiCall(const std::string& notice);

// A caller step: answer the RIP query with `bytes` once it has arrived.
CallerStep AnswerRipQuery(const std::string& bytes);

// The loopback port of a listen:127.0.0.1:N setting.
int ListenPort(const std::string& setting);

struct CommandResult {
    int exitCode = -1;
    std::string output; // standard output and standard error together
};

// Runs `command` through the shell.
CommandResult RunCommand(const std::string& command);
