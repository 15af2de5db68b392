// A Windows BBS for the tests, as small as one can be: it takes one caller
// on a loopback port, writes the drop file with the caller's socket handle
// in it and starts the door, which inherits that handle. When the door
// ends, the BBS has the line back: it sends its own line to the caller,
// hangs up and ends with the door's exit code.
//
//   test_bbs.exe [--error-on-line] PORT TEMPLATE DROPFILE DOOR [ARGUMENT ...]
//
// TEMPLATE's text goes to DROPFILE with every "{HANDLE}" replaced by the
// handle's number. The handle is the accepted socket duplicated as an
// inheritable handle, as Windows BBSes hand it down. With --error-on-line
// the same handle is the door's standard error too.
//
//   test_bbs.exe --hold-lock DIRECTORY RELEASE MARKER [shared]
//
// plays another door on the same node instead: it holds the lock of
// DIRECTORY's VELLAMOR.LCK, whole as a door does while it replaces a file
// there, or shared as one does while it opens a file, writes MARKER once it
// has it, and lets it go once the file RELEASE is there.
//
//   test_bbs.exe --hold-open FILE RELEASE MARKER
//
// plays another door that reads FILE: it holds it open, shared as DOS
// shares it, from MARKER written until RELEASE is there.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char HandleMark[] = "{HANDLE}";
// What the caller gets from the BBS after the door, on the line it kept.
constexpr const char BackAtTheBbs[] = "\r\nBack at the test BBS.\r\n";
constexpr int SetUpFailed = 120;

int Fail(const char* what)
{
    std::fprintf(stderr, "test_bbs: %s failed (%lu, %d)\n", what, GetLastError(), WSAGetLastError());
    return SetUpFailed;
}

std::string Read(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool Write(const char* path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

std::string WithHandle(std::string text, const std::string& handle)
{
    const std::string mark = HandleMark;
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + handle.size()))
        text.replace(at, mark.size(), handle);
    return text;
}

// A command line that gives each argument back as it is.
std::string Quoted(int argc, char** argv, int from)
{
    std::string line;
    for (int i = from; i < argc; ++i) {
        if (!line.empty())
            line += ' ';
        line += '"';
        line += argv[i];
        line += '"';
    }
    return line;
}

} // namespace

constexpr DWORD ShareWithEveryone = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A test that never releases what the holder holds has gone wrong: the
// holder gives up after this long, failed.
constexpr ULONGLONG LongestHoldMilliseconds = 180000;
constexpr DWORD ReleaseLookMilliseconds = 10;

int HoldUntil(const char* release, const char* marker)
{
    if (!Write(marker, "held"))
        return Fail("writing the marker");
    const ULONGLONG deadline = GetTickCount64() + LongestHoldMilliseconds;
    while (GetFileAttributesA(release) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() >= deadline)
            return Fail("waiting for the release");
        Sleep(ReleaseLookMilliseconds);
    }
    return 0;
}

int HoldLock(const char* directory, const char* release, const char* marker, bool shared)
{
    const std::string path = std::string(directory) + "\\VELLAMOR.LCK";
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, ShareWithEveryone, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
    OVERLAPPED start{};
    if (file == INVALID_HANDLE_VALUE || !LockFileEx(file, shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &start))
        return Fail("locking");
    return HoldUntil(release, marker);
}

int HoldOpen(const char* path, const char* release, const char* marker)
{
    const HANDLE file = CreateFileA(path, GENERIC_READ, ShareWithEveryone, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail("opening");
    return HoldUntil(release, marker);
}

int main(int argc, char** argv)
{
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--hold-lock")
        return HoldLock(argv[2], argv[3], argv[4], argc == 6 && std::string(argv[5]) == "shared");
    if (argc == 5 && std::string(argv[1]) == "--hold-open")
        return HoldOpen(argv[2], argv[3], argv[4]);
    const bool errorOnLine = argc > 1 && std::string(argv[1]) == "--error-on-line";
    if (errorOnLine) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: test_bbs PORT TEMPLATE DROPFILE DOOR [ARGUMENT ...]\n");
        return SetUpFailed;
    }
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return Fail("WSAStartup");
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(std::atoi(argv[1])));
    if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0)
        return Fail("listen");
    const SOCKET caller = accept(listener, nullptr, nullptr);
    closesocket(listener);
    if (caller == INVALID_SOCKET)
        return Fail("accept");

    HANDLE inherited = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(caller), GetCurrentProcess(), &inherited, 0,
                         TRUE, DUPLICATE_SAME_ACCESS))
        return Fail("DuplicateHandle");
    const std::string handle = std::to_string(reinterpret_cast<ULONG_PTR>(inherited));
    if (!Write(argv[3], WithHandle(Read(argv[2]), handle)))
        return Fail("writing the drop file");

    std::string command = Quoted(argc, argv, 4);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (errorOnLine) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = inherited;
    }
    PROCESS_INFORMATION door{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &door))
        return Fail("starting the door");
    WaitForSingleObject(door.hProcess, INFINITE);
    DWORD exitCode = SetUpFailed;
    GetExitCodeProcess(door.hProcess, &exitCode);
    CloseHandle(inherited);

    send(caller, BackAtTheBbs, sizeof BackAtTheBbs - 1, 0);
    shutdown(caller, SD_SEND);
    closesocket(caller);
    return static_cast<int>(exitCode);
}
