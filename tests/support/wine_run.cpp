#include "tests/support/wine_run.h"

#include <cstdlib>

namespace {

ProgramRun UnderWine(const BbsTree& tree, const WindowsWidth& width, std::vector<std::string> command,
                     const std::vector<std::string>& arguments)
{
    ProgramRun run = tree.Run(arguments);
    run.command = {width.wine};
    run.command.insert(run.command.end(), command.begin(), command.end());
    for (const auto& [name, value] : WineEnvironment(tree, width))
        run.environment[name] = value;
    run.environment["VELLAMORE_SCREEN_DUMP"] = WindowsPath(tree.ScreenDumpPath());
    // Faked time also for the 32-bit Wine's 64-bit-time clock calls.
    run.preload = VELLAMORE_TIME64_SHIM;
    // A cold Wine server on a loaded machine takes seconds before the door
    // runs; the run's bound is its last resort, never its measure.
    run.timeout = std::chrono::seconds(90);
    return run;
}

} // namespace

const std::string BackAtTheBbs = "\r\nBack at the test BBS.\r\n";

const WindowsWidth Windows64{"/usr/lib/wine/wine64", VELLAMORE_WINDOWS_PROGRAM, VELLAMORE_WINDOWS_TEST_BBS,
                             VELLAMORE_WINE_PREFIX};
const WindowsWidth Windows32{"/usr/lib/wine/wine", VELLAMORE_WINDOWS32_PROGRAM, VELLAMORE_WINDOWS32_TEST_BBS,
                             VELLAMORE_WINE32_PREFIX};

bool Testing32BitWindows()
{
    const char* width = std::getenv("VELLAMORE_TEST_WINDOWS");
    return width != nullptr && std::string(width) == "win32";
}

const WindowsWidth& WindowsUnderTest() { return Testing32BitWindows() ? Windows32 : Windows64; }

std::string WindowsPath(const std::string& linuxPath)
{
    std::string path = "Z:" + linuxPath;
    for (char& ch : path)
        if (ch == '/')
            ch = '\\';
    return path;
}

std::vector<std::string> WineDoorCommand() { return {WindowsUnderTest().wine, WindowsUnderTest().door}; }

std::map<std::string, std::string> WineEnvironment(const BbsTree& tree, const WindowsWidth& width)
{
    return {{"VELLAMORE_DRIVE_R", WindowsPath(tree.root())}, {"WINEPREFIX", width.prefix}, {"WINEDEBUG", "-all"}};
}

ProgramRun WineDoorRun(const BbsTree& tree, const std::vector<std::string>& arguments)
{
    return UnderWine(tree, WindowsUnderTest(), {WindowsUnderTest().door}, arguments);
}

ProgramRun WineLockHolderRun(const BbsTree& tree, const std::string& directory, const std::string& release,
                             const std::string& marker, bool shared)
{
    const WindowsWidth& width = WindowsUnderTest();
    std::vector<std::string> command = {width.testBbs, "--hold-lock", WindowsPath(directory), WindowsPath(release),
                                        WindowsPath(marker)};
    if (shared)
        command.push_back("shared");
    return UnderWine(tree, width, command, {});
}

ProgramRun WineOpenHolderRun(const BbsTree& tree, const std::string& file, const std::string& release,
                             const std::string& marker)
{
    const WindowsWidth& width = WindowsUnderTest();
    return UnderWine(tree, width,
                     {width.testBbs, "--hold-open", WindowsPath(file), WindowsPath(release), WindowsPath(marker)}, {});
}

ProgramRun WineBbsRunOf(const WindowsWidth& bbs, const std::string& door, const BbsTree& tree, uint16_t port,
                        const std::string& dropFile, const std::string& dropText,
                        const std::vector<std::string>& arguments, bool errorOnLine)
{
    const std::string dropTemplate = tree.HostPath("drop-template.txt");
    WriteFile(dropTemplate, dropText);
    std::vector<std::string> command = {bbs.testBbs};
    if (errorOnLine)
        command.push_back("--error-on-line");
    for (const std::string& argument : {std::to_string(port), WindowsPath(dropTemplate),
                                        WindowsPath(tree.DropDirectory() + "/" + dropFile), WindowsPath(door)})
        command.push_back(argument);
    return UnderWine(tree, bbs, command, arguments);
}

ProgramRun WineBbsRun(const BbsTree& tree, uint16_t port, const std::string& dropFile, const std::string& dropText,
                      const std::vector<std::string>& arguments, bool errorOnLine)
{
    return WineBbsRunOf(WindowsUnderTest(), WindowsUnderTest().door, tree, port, dropFile, dropText, arguments,
                        errorOnLine);
}
