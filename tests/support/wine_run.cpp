#include "tests/support/wine_run.h"

namespace {

constexpr const char* Wine = "/usr/lib/wine/wine64";

ProgramRun UnderWine(const BbsTree& tree, std::vector<std::string> command, const std::vector<std::string>& arguments)
{
    ProgramRun run = tree.Run(arguments);
    run.command = {Wine};
    run.command.insert(run.command.end(), command.begin(), command.end());
    for (const auto& [name, value] : WineEnvironment(tree))
        run.environment[name] = value;
    run.environment["VELLAMORE_SCREEN_DUMP"] = WindowsPath(tree.ScreenDumpPath());
    return run;
}

} // namespace

const std::string BackAtTheBbs = "\r\nBack at the test BBS.\r\n";

std::string WindowsPath(const std::string& linuxPath)
{
    std::string path = "Z:" + linuxPath;
    for (char& ch : path)
        if (ch == '/')
            ch = '\\';
    return path;
}

std::vector<std::string> WineDoorCommand() { return {Wine, VELLAMORE_WINDOWS_PROGRAM}; }

std::map<std::string, std::string> WineEnvironment(const BbsTree& tree)
{
    return {{"VELLAMORE_DRIVE_R", WindowsPath(tree.root())},
            {"WINEPREFIX", VELLAMORE_WINE_PREFIX},
            {"WINEDEBUG", "-all"}};
}

ProgramRun WineDoorRun(const BbsTree& tree, const std::vector<std::string>& arguments)
{
    return UnderWine(tree, {VELLAMORE_WINDOWS_PROGRAM}, arguments);
}

ProgramRun WineLockHolderRun(const BbsTree& tree, const std::string& directory, int seconds, const std::string& marker,
                             bool shared)
{
    std::vector<std::string> command = {VELLAMORE_WINDOWS_TEST_BBS, "--hold-lock", WindowsPath(directory),
                                        std::to_string(seconds), WindowsPath(marker)};
    if (shared)
        command.push_back("shared");
    return UnderWine(tree, command, {});
}

ProgramRun WineOpenHolderRun(const BbsTree& tree, const std::string& file, int seconds, const std::string& marker)
{
    return UnderWine(tree, {VELLAMORE_WINDOWS_TEST_BBS, "--hold-open", WindowsPath(file), std::to_string(seconds),
                            WindowsPath(marker)},
                     {});
}

ProgramRun WineBbsRun(const BbsTree& tree, uint16_t port, const std::string& dropFile, const std::string& dropText,
                      const std::vector<std::string>& arguments, bool errorOnLine)
{
    const std::string dropTemplate = tree.HostPath("drop-template.txt");
    WriteFile(dropTemplate, dropText);
    std::vector<std::string> bbs = {VELLAMORE_WINDOWS_TEST_BBS};
    if (errorOnLine)
        bbs.push_back("--error-on-line");
    for (const std::string& argument : {std::to_string(port), WindowsPath(dropTemplate),
                                        WindowsPath(tree.DropDirectory() + "/" + dropFile),
                                        WindowsPath(VELLAMORE_WINDOWS_PROGRAM)})
        bbs.push_back(argument);
    return UnderWine(tree, bbs, arguments);
}
