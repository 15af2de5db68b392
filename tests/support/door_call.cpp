#include "tests/support/door_call.h"

#include <cstdio>
#include <sys/wait.h>

namespace {

const std::string Clear = "\x1b[2J";
const std::string LightGreen = "\x1b[0;1;32;40m";
const std::string LightGrey = "\x1b[0;37;40m";
const std::string BlackOnBlack = "\x1b[0;30;40m";
const std::string White = "\x1b[0;1;37;40m";
const std::string Title = "      Vellamore 1.00";

} // namespace

const std::string TelnetOpening("\xff\xfb\x00\xff\xfd\x00\xff\xfb\x03\xff\xfd\x03\xff\xfb\x01", 15);

std::string NoticeIn(const std::string& received)
{
    const std::size_t start = received.find(Title);
    if (start == std::string::npos)
        return "";
    const std::size_t from = start + Title.size();
    return received.substr(from, received.find_first_of("\x1b\r", from) - from);
}

std::string AnsiCall(const std::string& notice)
{
    return Clear + RipQuery + LightGreen + Title + notice + LightGrey + "\r\n" + LightGreen + BlackOnBlack + Clear +
           White + LightGrey;
}

CallerStep AnswerRipQuery(const std::string& bytes) { return CallerStep{RipQuery, 0, bytes, {}, false}; }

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
