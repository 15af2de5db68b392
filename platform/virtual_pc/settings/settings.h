#pragma once
// Host settings, read from the environment once at start.
#include <array>
#include <map>
#include <string>

enum class ScreenMode { Default, Tty, None };

struct HostSettings {
    // Drive letter (upper case) to host directory.
    std::map<char, std::string> drives;
    // VELLAMORE_COM1 .. VELLAMORE_COM4 as given; empty when unset.
    std::array<std::string, 4> comLinks;
    ScreenMode screen = ScreenMode::Default;
    std::string screenDump;
    // VELLAMORE_CHARSET: the terminal's character set; empty for the locale's.
    std::string charset;
};

// Sets `error` (naming the variable) for a value the program cannot take.
HostSettings ReadSettingsFromEnvironment(std::string& error);
const HostSettings& Settings();
void SetSettings(const HostSettings& settings);

// True when a COM link is set to the standard I/O of the process.
bool StdioLinkConfigured();
