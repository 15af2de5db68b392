#include "platform/virtual_pc/settings/settings.h"

#include <cctype>
#include <cstdlib>

namespace {
HostSettings current;
}

HostSettings ReadSettingsFromEnvironment(std::string& error)
{
    HostSettings settings;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string name = std::string("VELLAMORE_DRIVE_") + letter;
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) {
            const std::string lower = std::string("VELLAMORE_DRIVE_") + static_cast<char>(std::tolower(letter));
            value = std::getenv(lower.c_str());
        }
        if (value != nullptr && *value != '\0')
            settings.drives[letter] = value;
    }
    for (int port = 1; port <= 4; ++port) {
        const std::string name = "VELLAMORE_COM" + std::to_string(port);
        if (const char* value = std::getenv(name.c_str()))
            settings.comLinks[port - 1] = value;
    }
    const char* screen = std::getenv("VELLAMORE_SCREEN");
    if (screen != nullptr && *screen != '\0') {
        const std::string mode = screen;
        if (mode == "tty")
            settings.screen = ScreenMode::Tty;
        else if (mode == "none")
            settings.screen = ScreenMode::None;
        else
            error = "VELLAMORE_SCREEN: bad setting \"" + mode + "\": expected tty or none";
    }
    if (const char* dump = std::getenv("VELLAMORE_SCREEN_DUMP"))
        settings.screenDump = dump;
    if (const char* charset = std::getenv("VELLAMORE_CHARSET"))
        settings.charset = charset;
    return settings;
}

const HostSettings& Settings() { return current; }

void SetSettings(const HostSettings& settings) { current = settings; }

bool StdioLinkConfigured()
{
    for (const std::string& link : current.comLinks)
        if (link == "stdio" || link.rfind("stdio,", 0) == 0)
            return true;
    return false;
}
