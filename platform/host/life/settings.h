#pragma once
// Host settings: the VELLAMORE_* names, read once at start from the
// environment and from a settings file, the environment winning.
#include <array>
#include <cstdint>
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
    // VELLAMORE_NODE: the node of a call whose drop file names none; 0 unset.
    int16_t node = 0;
    // VELLAMORE_LOG: the file that gets a line per run; empty for none.
    std::string log;
    // The settings file read, empty for none; and where each setting that
    // is set came from: "environment", or the file's name and line
    // ("/bbs/doors/vellamore.ini:3").
    std::string file;
    std::map<std::string, std::string> origins;
    std::map<std::string, std::string> values;
};

// The settings file named by VELLAMORE_SETTINGS, or empty for the one beside
// the configuration file.
std::string SettingsFileFromEnvironment();
// The name of the settings file beside a configuration file named `config`
// (a DOS name or a host path): its directory and "vellamore.ini".
std::string SettingsFileBeside(const std::string& config);

// The file's text and the name that messages show for it.
struct SettingsFileText {
    std::string shownName;
    std::string text;
};

// The settings of the environment and, when `file` is not null, of that
// file's lines. Sets `error` (naming the setting, and the file and line for
// one of the file's) for a setting the program cannot take.
HostSettings ReadSettings(const SettingsFileText* file, std::string& error);
// The environment's settings alone.
HostSettings ReadSettingsFromEnvironment(std::string& error);

const HostSettings& Settings();
void SetSettings(const HostSettings& settings);

// True when a COM link is set to the standard I/O of the process.
bool StdioLinkConfigured();
