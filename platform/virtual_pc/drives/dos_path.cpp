/*
 * Cuts a DOS name into its drive, root flag and components, and applies dots to a component list.
 * SplitDosPath passes the text after the drive to SplitComponents; "." and ".." stay in until
 * ResolveDots gets the components with a start directory. No state is kept between calls.
 */
#include "platform/virtual_pc/drives/dos_path.h"

#include "platform/file_codes.h"

namespace {

bool IsAsciiLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

constexpr char DriveColon = ':';

} // namespace

bool IsDosSeparator(char ch) { return ch == '\\' || ch == '/'; }

char AsciiUpper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

DosPath SplitDosPath(const String& name)
{
    DosPath path;
    const uint8_t length = DosNameLength(name);
    for (uint8_t i = 0; i < length && name.chars[i] != 0; ++i)
        path.text.push_back(static_cast<char>(name.chars[i]));
    const std::string& text = path.text;
    std::size_t rest = 0;
    // Without a letter before the colon, as in "1:A", the colon stays in the first component and
    // the drive stays C.
    if (text.size() >= 2 && text[1] == DriveColon && IsAsciiLetter(text[0])) {
        path.drive = AsciiUpper(text[0]);
        path.driveNamed = true;
        rest = 2;
    }
    path.fromRoot = rest < text.size() && IsDosSeparator(text[rest]);
    path.components = SplitComponents(text.substr(rest));
    // back() needs a non-empty text, which having a component guarantees; "C:\A\" has the
    // component A and still names no file.
    path.namesNoFile = path.components.empty() || IsDosSeparator(text.back());
    return path;
}

std::vector<std::string> SplitComponents(const std::string& text)
{
    std::vector<std::string> components;
    std::string component;
    for (char ch : text) {
        if (!IsDosSeparator(ch)) {
            component.push_back(ch);
            continue;
        }
        if (!component.empty())
            components.push_back(component);
        component.clear();
    }
    if (!component.empty())
        components.push_back(component);
    return components;
}

std::vector<std::string> ResolveDots(std::vector<std::string> start, const std::vector<std::string>& named)
{
    for (const std::string& component : named) {
        if (component == ".")
            continue;
        if (component == "..") {
            // With nothing left to drop, ".." is ignored: start A with "..", "..", "B" gives B.
            if (!start.empty())
                start.pop_back();
            continue;
        }
        start.push_back(component);
    }
    return start;
}

std::string DriveSetting(char drive) { return std::string("VELLAMORE_DRIVE_") + drive; }
