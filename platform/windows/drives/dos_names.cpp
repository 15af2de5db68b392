#include "platform/windows/drives/dos_names.h"

#include "platform/windows/api/windows_api.h"

#include <vector>

#include "platform/file_codes.h"
#include "platform/virtual_pc/drives/dos_path.h"
#include "platform/virtual_pc/sysop/cp437.h"
#include "platform/windows/drives/dos_errors.h"

namespace {

constexpr uint8_t FirstNonAscii = 0x80;

DriveMap mountedDrives;
std::string missingPathNote;

// A DOS name's characters, in code page 437.
std::wstring FromDos(const std::string& text)
{
    std::wstring wide;
    for (char ch : text) {
        const uint8_t code = static_cast<uint8_t>(ch);
        wide.push_back(code < FirstNonAscii ? static_cast<wchar_t>(code) : static_cast<wchar_t>(Cp437Glyph(code)));
    }
    return wide;
}

// A path and its text for the sysop, built together.
struct PathText {
    std::wstring wide;
    std::string text;
    void Add(const std::string& component)
    {
        if (!text.empty() && !IsDosSeparator(text.back()))
            AddSeparator();
        wide += FromDos(component);
        text += component;
    }
    void AddSeparator()
    {
        wide += L'\\';
        text += '\\';
    }
};

bool IsDirectory(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void NoteMissingDirectory(const std::string& dosName, char drive, const std::string& missing, const std::string& root,
                          bool mapped)
{
    missingPathNote = dosName + ": no directory " + missing + " (drive " + drive + ": is ";
    if (mapped)
        missingPathNote += DriveSetting(drive) + "=" + root + ")";
    else
        missingPathNote += "Windows's own; " + DriveSetting(drive) + " is not set)";
}

std::string WithoutTrailingSeparators(std::string directory)
{
    while (directory.size() > 1 && IsDosSeparator(directory.back()))
        directory.pop_back();
    return directory;
}

void DescribeEntry(WindowsName& result, DWORD attributes)
{
    result.exists = true;
    result.isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    result.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    result.foreign = (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0;
}

} // namespace

std::wstring WideFromSetting(const std::string& text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string SettingFromWide(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int length =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
    return text;
}

void MountDrives(const DriveMap& drives) { mountedDrives = drives; }

WindowsName ResolveDosName(const String& name)
{
    missingPathNote.clear();
    WindowsName result;
    const DosPath dosPath = SplitDosPath(name);
    const std::string& text = dosPath.text;
    const std::vector<std::string>& named = dosPath.components;
    const bool driveNamed = dosPath.driveNamed;
    const bool fromRoot = dosPath.fromRoot;
    result.drive = dosPath.drive;
    if (dosPath.namesNoFile) {
        result.error = DosError::PathNotFound;
        return result;
    }

    const auto mapping = mountedDrives.find(result.drive);
    const bool mapped = mapping != mountedDrives.end();
    result.mappedDrive = mapped;
    PathText path;
    std::vector<std::string> components = named;
    std::string root;
    if (mapped) {
        root = WithoutTrailingSeparators(mapping->second);
        path.wide = WideFromSetting(root);
        path.text = root;
        components = ResolveDots({}, named);
        if (!IsDirectory(path.wide)) {
            result.error = DosError::PathNotFound;
            NoteMissingDirectory(text, result.drive, root, root, mapped);
            return result;
        }
    } else {
        // Windows's own drive, or its current directory: the name as it stands.
        if (driveNamed) {
            path.text = text.substr(0, 2);
            path.wide = FromDos(path.text);
            root = path.text;
        }
        if (fromRoot)
            path.AddSeparator();
    }
    if (components.empty()) {
        result.path = path.wide;
        result.error = DosError::PathNotFound;
        return result;
    }
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        path.Add(components[i]);
        if (!IsDirectory(path.wide)) {
            result.error = DosError::PathNotFound;
            NoteMissingDirectory(text, result.drive, path.text, root, mapped);
            return result;
        }
    }
    path.Add(components.back());
    result.path = path.wide;
    const DWORD attributes = GetFileAttributesW(result.path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        DescribeEntry(result, attributes);
        return result;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND)
        result.error = DosErrorFromWindows(error, WindowsOperation::Name);
    return result;
}

std::string MissingPathNote() { return missingPathNote; }
