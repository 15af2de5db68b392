/*
 * Collects settings by name in one map and turns that map into a ProgramSettings. A file's lines
 * go in first and the environment's values are stored over them, and each value carries its origin
 * along for error messages. LoadSettings may run this twice: first for the environment alone,
 * whose drives are needed to find the settings file, then with the file's text as well. The result
 * becomes the program's current settings only when it is handed to SetSettings; until then
 * Settings returns the defaults.
 */
#include "platform/virtual_pc/settings/settings.h"

#include <cctype>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

ProgramSettings current;

constexpr char DrivePrefix[] = "VELLAMORE_DRIVE_";
constexpr char SettingsFileName[] = "vellamore.ini";
constexpr char EnvironmentOrigin[] = "environment";
constexpr int HighestNode = 255;
constexpr int LowestNode = 1;

constexpr char ComPrefix[] = "VELLAMORE_COM";
constexpr int ComCount = 4;

// The names a settings file may set beside the drives and the COM ports:
// every setting but the one that names the file itself.
constexpr const char* FixedNames[] = {
    "VELLAMORE_SCREEN", "VELLAMORE_SCREEN_DUMP", "VELLAMORE_CHARSET", "VELLAMORE_NODE", "VELLAMORE_LOG",
};

std::string ComName(int port) { return ComPrefix + std::to_string(port); }

bool IsDriveName(const std::string& name)
{
    // sizeof counts the closing zero byte of the array, which is no part of the prefix.
    const std::size_t prefix = sizeof DrivePrefix - 1;
    return name.size() == prefix + 1 && name.compare(0, prefix, DrivePrefix) == 0
           && std::isalpha(static_cast<unsigned char>(name[prefix]));
}

bool IsKnownName(const std::string& name)
{
    if (IsDriveName(name))
        return true;
    for (int port = 1; port <= ComCount; ++port)
        if (name == ComName(port))
            return true;
    for (const char* known : FixedNames)
        if (name == known)
            return true;
    return false;
}

using Value = ProgramSettings::Given;
using Values = std::map<std::string, Value>;

// "NAME=value" lines; blank lines and lines whose first non-blank is "#"
// are passed over. A line ends at LF, a CR before it is no part of it.
bool ReadFileLines(const SettingsFileText& file, Values& values, std::string& error)
{
    std::size_t start = 0;
    // The number goes up for blank lines and comments too, so a message names the line as an
    // editor counts it. A last line without LF is still read: end becomes the text's size, and
    // start then lies beyond it and ends the loop.
    for (int lineNumber = 1; start < file.text.size(); ++lineNumber) {
        std::size_t end = file.text.find('\n', start);
        if (end == std::string::npos)
            end = file.text.size();
        std::string line = file.text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const std::string where = file.shownName + ":" + std::to_string(lineNumber);
        const std::size_t equals = line.find('=');
        // An indented "#" line has been passed over by now, but an indented setting is refused.
        // The name is not trimmed either: a blank before "=" becomes part of it and makes it
        // unknown.
        if (equals == std::string::npos || first != 0) {
            error = where + ": not a setting: expected a name, \"=\" and its value";
            return false;
        }
        const std::string name = line.substr(0, equals);
        if (!IsKnownName(name)) {
            error = where + ": unknown setting " + name;
            return false;
        }
        // Only the first "=" divides the line, so the value may contain more of them, and its
        // blanks are kept. When a name comes twice, the later line replaces the earlier one
        // together with its origin.
        values[name] = Value{line.substr(equals + 1), where};
    }
    return true;
}

void ReadEnvironment(Values& values)
{
    // An unset variable leaves a file's value in place, while one that is set but empty replaces
    // it, which is how the environment can switch off a setting of the file.
    auto take = [&values](const std::string& name, const std::string& as) {
        if (const char* value = std::getenv(name.c_str()))
            values[as] = Value{value, EnvironmentOrigin};
    };
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string name = std::string(DrivePrefix) + letter;
        // Both spellings are stored under the upper-case name, which is the one Interpret looks
        // up. The upper-case variable is taken second, so it wins when both are set.
        take(std::string(DrivePrefix) + static_cast<char>(std::tolower(letter)), name);
        take(name, name);
    }
    for (int port = 1; port <= ComCount; ++port)
        take(ComName(port), ComName(port));
    for (const char* name : FixedNames)
        take(name, name);
}

// "VELLAMORE_NODE" for the environment's, "FILE:LINE: VELLAMORE_NODE" for
// a file's: where a refused value was set.
std::string Named(const std::string& name, const Value& value)
{
    if (value.origin == EnvironmentOrigin)
        return name;
    return value.origin + ": " + name;
}

bool ParseNode(const std::string& text, int16_t& node)
{
    // Three digits at most keep the value within 999, well inside int, before the range check;
    // "007" gives 7.
    if (text.empty() || text.size() > 3)
        return false;
    int value = 0;
    for (char ch : text) {
        if (!std::isdigit(static_cast<unsigned char>(ch)))
            return false;
        value = value * 10 + (ch - '0');
    }
    if (value < LowestNode || value > HighestNode)
        return false;
    node = static_cast<int16_t>(value);
    return true;
}

// Expects error to be empty on entry and leaves it so when all values are good. After an error it
// still returns what it has read, so the caller has to test error and not the result. An empty
// drive, screen or node counts as unset.
ProgramSettings Interpret(const Values& values, std::string& error)
{
    ProgramSettings settings;
    auto find = [&values](const std::string& name) -> const Value* {
        const auto found = values.find(name);
        return found == values.end() ? nullptr : &found->second;
    };
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (const Value* drive = find(std::string(DrivePrefix) + letter); drive && !drive->text.empty())
            settings.drives[letter] = drive->text;
    for (int port = 1; port <= ComCount; ++port)
        if (const Value* link = find(ComName(port)))
            settings.comLinks[port - 1] = link->text;
    if (const Value* screen = find("VELLAMORE_SCREEN"); screen && !screen->text.empty()) {
        if (screen->text == "tty")
            settings.screen = ScreenMode::Tty;
        else if (screen->text == "none")
            settings.screen = ScreenMode::None;
        else
            error = Named("VELLAMORE_SCREEN", *screen) + ": bad setting \"" + screen->text
                    + "\": expected tty or none";
    }
    if (const Value* dump = find("VELLAMORE_SCREEN_DUMP"))
        settings.screenDump = dump->text;
    if (const Value* charset = find("VELLAMORE_CHARSET"))
        settings.charset = charset->text;
    // The node is parsed only while there is no error, so that a message about the screen is not
    // overwritten.
    if (const Value* node = find("VELLAMORE_NODE"); node && !node->text.empty() && error.empty()) {
        if (!ParseNode(node->text, settings.node))
            error = Named("VELLAMORE_NODE", *node) + ": bad setting \"" + node->text
                    + "\": expected a node number from 1 to 255";
    }
    if (const Value* log = find("VELLAMORE_LOG"))
        settings.log = log->text;
    return settings;
}

} // namespace

std::string SettingsFileFromEnvironment()
{
    const char* named = std::getenv("VELLAMORE_SETTINGS");
    return named == nullptr ? std::string() : std::string(named);
}

std::string SettingsFileBeside(const std::string& config)
{
    // The colon counts as a separator for DOS names without a directory: "C:DOOR.CFG" gives
    // "C:vellamore.ini", in the same drive's current directory.
    const std::size_t end = config.find_last_of("\\/:");
    if (end == std::string::npos)
        return SettingsFileName;
    return config.substr(0, end + 1) + SettingsFileName;
}

ProgramSettings ReadSettings(const SettingsFileText* file, std::string& error)
{
    Values values;
    // A bad line ends the reading before the environment is looked at, and the caller gets plain
    // defaults with error set.
    if (file != nullptr && !ReadFileLines(*file, values, error))
        return ProgramSettings{};
    ReadEnvironment(values);
    ProgramSettings settings = Interpret(values, error);
    if (file != nullptr)
        settings.file = file->shownName;
    // Moved only now, because Interpret has just read from the same map.
    settings.given = std::move(values);
    return settings;
}

ProgramSettings ReadSettingsFromEnvironment(std::string& error) { return ReadSettings(nullptr, error); }

ProgramSettings LoadSettings(const std::vector<std::string>& arguments, const SettingsFileAccess& access,
                             std::string& error)
{
    ProgramSettings environment = ReadSettingsFromEnvironment(error);
    if (!error.empty())
        return environment;
    // Has to come before findFile, which looks up the configuration file's DOS name through these
    // drives.
    access.mountDrives(environment);
    std::string path = SettingsFileFromEnvironment();
    // A file named by the environment skips the search, so it must be readable or the run gets an
    // error. A file that is merely not found beside the configuration is no error, and the
    // environment's settings stand alone.
    if (path.empty() && (arguments.empty() || !access.findFile(SettingsFileBeside(arguments[0]), path)))
        return environment;
    SettingsFileText file{path, {}};
    std::string reason;
    if (!access.readFile(path, file.text, reason)) {
        error = "cannot read the settings file " + path + ": " + reason;
        return environment;
    }
    // Starts afresh with the file's lines and reads the environment over them again, rather than
    // merging into the first result.
    return ReadSettings(&file, error);
}

const ProgramSettings& Settings() { return current; }

void SetSettings(const ProgramSettings& settings) { current = settings; }

bool StdioLinkConfigured()
{
    // rfind from position 0 can match only at the start, so "stdio" and "stdio,irq=5" count but
    // "stdio2" does not.
    for (const std::string& link : current.comLinks)
        if (link == "stdio" || link.rfind("stdio,", 0) == 0)
            return true;
    return false;
}
