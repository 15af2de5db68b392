#include "tests/support/bbs_tree.h"

#include <filesystem>

BbsTree::BbsTree()
{
    MakeDirectories(dir_ / "drop");
    MakeDirectories(dir_ / "wc30/wcwork");
}

std::string BbsTree::NodeDirectory(int node) const { return dir_ / ("wc30/wcwork/node" + std::to_string(node)); }

void BbsTree::WriteConfig(const std::vector<std::string>& lines) const { WriteFile(ConfigPath(), JoinCrLf(lines)); }

void BbsTree::WriteDropFile(const std::string& name, const std::string& content) const
{
    WriteFile(dir_ / ("drop/" + name), content);
}

void BbsTree::WriteUserInfo(int node, const std::vector<std::string>& lines) const
{
    MakeDirectories(NodeDirectory(node));
    WriteFile(UserInfoPath(node), JoinCrLf(lines));
}

std::vector<std::string> BbsTree::UserInfoLines(int node) const { return SplitCrLf(ReadFile(UserInfoPath(node))); }

void BbsTree::WriteNodeDirectory(const std::string& nodeDirectory, const Files& files) const
{
    std::filesystem::remove_all(dir_ / "wc30");
    MakeDirectories(dir_ / nodeDirectory);
    for (const auto& [name, content] : files)
        WriteFile(dir_ / (nodeDirectory + "/" + name), content);
}

BbsTree::Files BbsTree::NodeDirectoryFiles(const std::string& nodeDirectory) const
{
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / nodeDirectory))
        if (entry.path().filename() != "VELLAMOR.LCK")
            files[entry.path().filename()] = ReadFile(entry.path());
    return files;
}

ProgramRun BbsTree::Run(const std::vector<std::string>& arguments) const
{
    ProgramRun run;
    run.arguments = arguments;
    run.environment["VELLAMORE_DRIVE_R"] = root();
    run.environment["VELLAMORE_SCREEN_DUMP"] = ScreenDumpPath();
    return run;
}

std::vector<std::string> SplitCrLf(const std::string& content)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines)
{
    std::string content;
    for (const std::string& line : lines)
        content += line + "\r\n";
    return content;
}

std::string ScreenText(const ScreenImage& screen, int row, int rows)
{
    std::string text;
    for (int r = row; r < row + rows; ++r)
        for (int column = 1; column <= 80; ++column)
            text.push_back(static_cast<char>(screen.Char(column, r)));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}
