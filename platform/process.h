#pragma once
// The process: command line, standard output and the end.
#include <stdint.h>

#include "base/short_string.h"

// Number of command-line arguments, not counting the program name.
uint8_t ArgumentCount();
// Argument `index`, counted from 1; empty when there is no such argument.
void GetArgument(uint8_t index, String& argument);

void WriteStandardOutput(const uint8_t* bytes, uint16_t count);

// Gives back what the platform took over at start and ends the process.
[[noreturn]] void ExitProcess(uint8_t exitCode);

// The core's program, which the platform's start-up runs once the machine is
// set up: start-up, the door body and the normal end; does not return.
[[noreturn]] void RunDoor();

// The core's ends for what happens outside its flow, called by the platform
// at a safe point of the main flow (one of its waits): a Ctrl-Break while
// the platform itself waits, a hang-up of a session without a caller's
// line, a request of the host to end with `exitCode`. Each ends the program
// through the shut-down hook; while the hook runs they do nothing, as the
// end under way is the one that counts.
void EndOnCtrlBreak();
void EndOnHangUp();
void EndOnRequest(uint8_t exitCode);
