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
