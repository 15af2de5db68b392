#include "tests/support/door_call.h"

#include <cstdio>
#include <sys/wait.h>

#include "tests/support/bbs_tree.h"
#include "tests/support/scripted_caller.h"

const std::string Clear = "\x1b[2J";
const std::string LightGreen = "\x1b[0;1;32;40m";
const std::string LightGrey = "\x1b[0;37;40m";
const std::string BlackOnBlack = "\x1b[0;30;40m";
const std::string White = "\x1b[0;1;37;40m";
const std::string Title = "      Vellamore 1.00";
const std::string Notice = "  - giving back the minutes of this call";
const std::string TelnetOpening("\xff\xfb\x00\xff\xfd\x00\xff\xfb\x03\xff\xfd\x03\xff\xfb\x01", 15);

std::string AnsiCall()
{
    return Clear + RipQuery + LightGreen + Title + Notice + LightGrey + "\r\n" + LightGreen + BlackOnBlack + Clear +
           White + LightGrey;
}

std::string PlainCall() { return "\f" + RipQuery + Title + Notice + "\r\n" + "\f"; }

std::vector<std::string> DoorSysLines(const DoorSysCall& call)
{
    std::vector<std::string> lines(static_cast<std::size_t>(call.lineCount), "");
    lines[0] = call.comPort;
    lines[1] = call.rate;
    lines[2] = call.parity;
    lines[3] = std::to_string(call.node);
    lines[9] = call.name;
    lines[10] = call.location;
    lines[14] = call.securityLevel;
    lines[18] = call.minutesLeft;
    lines[19] = call.ansi ? "GR" : "NG";
    lines[35] = call.alias;
    return lines;
}

std::string DoorSys(const DoorSysCall& call) { return JoinCrLf(DoorSysLines(call)); }

std::vector<std::string> NumberedUserInfo(const std::string& logon, const std::string& minutes, int lines)
{
    std::vector<std::string> content;
    for (int i = 1; i <= lines; ++i)
        content.push_back("line " + std::to_string(i));
    if (lines >= 7)
        content[6] = logon;
    if (lines >= 8)
        content[7] = minutes;
    return content;
}

std::string Fixture(const std::string& relative)
{
    return ReadFile(std::string(VELLAMORE_SOURCE_DIR) + "/tests/fixtures/" + relative);
}

std::string WithLines(const std::string& content, const std::map<int, std::string>& changes)
{
    std::vector<std::string> lines = SplitCrLf(content);
    for (const auto& [number, text] : changes)
        lines.at(static_cast<std::size_t>(number - 1)) = text;
    return JoinCrLf(lines);
}

std::string WithBytes(std::string record, std::size_t offset, const std::string& bytes)
{
    record.replace(offset, bytes.size(), bytes);
    return record;
}

int ListenPort(const std::string& setting) { return std::stoi(setting.substr(setting.rfind(':') + 1)); }

CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
