#pragma once
// A call as the tests set it up and as the caller sees it: the DOOR.SYS a
// BBS writes, the node's user-information file, and the bytes the door
// sends, built from the door's own texts.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The door's title line and its colours.
extern const std::string Clear;
extern const std::string LightGreen;
extern const std::string LightGrey;
extern const std::string BlackOnBlack;
extern const std::string White;
extern const std::string Title;  // name and version
extern const std::string Notice; // what follows the version on the title line
// The door's telnet options: WILL/DO BINARY, WILL/DO SUPPRESS-GO-AHEAD, WILL ECHO.
extern const std::string TelnetOpening;

// What a caller with ANSI receives in a whole call: clear, RIP query, the
// title in light green, its fade to black, and the colours of the end.
std::string AnsiCall();
// The same for a caller without ANSI: form feeds and no colour.
std::string PlainCall();

// The fields of DOOR.SYS that the door reads; the rest stay empty.
struct DoorSysCall {
    std::string comPort = "COM1:";
    std::string rate = "19200";
    std::string parity{};
    int node = 1;
    std::string name = "JOHN SMITH";
    std::string location{};
    std::string securityLevel = "100";
    std::string minutesLeft = "60";
    bool ansi = true;
    std::string alias{};
    int lineCount = 40;
};
std::vector<std::string> DoorSysLines(const DoorSysCall& call);
std::string DoorSys(const DoorSysCall& call);

// A user-information file of `lines` lines "line 1", "line 2", ... with the
// logon time on line 7 and the minutes on line 8.
std::vector<std::string> NumberedUserInfo(const std::string& logon, const std::string& minutes, int lines = 18);

// A file of tests/fixtures/, by its path there.
std::string Fixture(const std::string& relative);
// A DOS text file with some of its lines (numbered from 1) replaced.
std::string WithLines(const std::string& content, const std::map<int, std::string>& changes);
// A record with the bytes at `offset` replaced.
std::string WithBytes(std::string record, std::size_t offset, const std::string& bytes);

// The loopback port of a listen:127.0.0.1:N setting.
int ListenPort(const std::string& setting);

struct CommandResult {
    int exitCode = -1;
    std::string output; // standard output and standard error together
};

// Runs `command` through the shell.
CommandResult RunCommand(const std::string& command);
