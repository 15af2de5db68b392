#pragma once
// Host settings: the VELLAMORE_* names, read once at start from the
// environment and from a settings file, the environment winning.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

enum class ScreenMode { Default, Tty, None };

struct ProgramSettings {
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
    // The settings file read, empty for none.
    std::string file;
    // Each setting that is set, by name: its value as given and where it
    // came from ("environment", or the file's name and line,
    // "/bbs/doors/vellamore.ini:3").
    struct Given {
        std::string text;
        std::string origin;
    };
    std::map<std::string, Given> given;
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
ProgramSettings ReadSettings(const SettingsFileText* file, std::string& error);
// The environment's settings alone.
ProgramSettings ReadSettingsFromEnvironment(std::string& error);

// What finding and reading the settings file takes from the system.
struct SettingsFileAccess {
    // Maps the drives of the environment's settings, through which the
    // configuration file's DOS name is found.
    std::function<void(const ProgramSettings& environment)> mountDrives;
    // The host path of an existing file that is the DOS name `dosName`.
    std::function<bool(const std::string& dosName, std::string& hostPath)> findFile;
    // The whole file, or false and the system's reason.
    std::function<bool(const std::string& hostPath, std::string& text, std::string& reason)> readFile;
};

// The settings for a run with the program's `arguments`: the environment's,
// and those of the file that VELLAMORE_SETTINGS names (which must be
// there) or of vellamore.ini beside the configuration file (the first
// argument) when there is one. Sets `error` for a setting the program
// cannot take or a file it cannot read.
ProgramSettings LoadSettings(const std::vector<std::string>& arguments, const SettingsFileAccess& access,
                             std::string& error);

const ProgramSettings& Settings();
void SetSettings(const ProgramSettings& settings);

// True when a COM link is set to the standard I/O of the process.
bool StdioLinkConfigured();
