#pragma once
// Start-up and end of the host platform.
#include <functional>
#include <string>
#include <vector>

// Sets up the host from the environment (drives, links, screen, keyboard)
// with the program's arguments (argv[0] excluded).
void HostStart(const std::vector<std::string>& arguments);

// Runs at the end of the program, after the shut-down hook, latest
// registered first. Used for the screen dump, links and the terminal.
void HostAtExit(std::function<void()> action);

// Tests replace the final exit: the trap is called with the exit code
// instead of ending the process, and must not return (it throws).
using HostExitTrap = std::function<void(int exitCode)>;
void HostSetExitTrap(HostExitTrap trap);

// Where standard output goes: the process's standard output, or standard
// error when a link owns standard output.
void HostRedirectStandardOutputToError(bool redirect);

// Tests capture what the program writes to standard output.
void HostCaptureStandardOutput(std::string* capture);

// Sets the command-line arguments without the rest of HostStart (tests).
void HostSetArguments(const std::vector<std::string>& arguments);
