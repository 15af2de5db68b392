// Reads a VELLAMORE_COM<n> setting and opens the link it names.
#include <cstdlib>
#include <string_view>

#include "platform/host/links/open_link.h"

#include "platform/host/links/hang_up.h"
#include "platform/host/links/link_kinds.h"

namespace {

constexpr const char TelnetSuffix[] = ",telnet";
constexpr const char Forms[] =
    "stdio, tcp:HOST:PORT, listen:[HOST:]PORT, fd:N, pty or tty:DEVICE, with ,telnet after a socket link";

constexpr std::string_view TcpPrefix = "tcp:";
constexpr std::string_view ListenPrefix = "listen:";
constexpr std::string_view FdPrefix = "fd:";
constexpr std::string_view TtyPrefix = "tty:";
constexpr unsigned long HighestPort = 65535;
constexpr unsigned long HighestDescriptor = 0x7FFFFFFF;
constexpr std::size_t LongestNumber = 10;

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The text after `prefix` when `text` begins with it.
bool TakePrefix(const std::string& text, std::string_view prefix, std::string& rest)
{
    if (!StartsWith(text, prefix))
        return false;
    rest = text.substr(prefix.size());
    return true;
}

bool ParseNumber(const std::string& text, unsigned long limit, unsigned long& value)
{
    if (text.empty() || text.size() > LongestNumber)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    value = std::strtoul(text.c_str(), nullptr, 10);
    return value <= limit;
}

bool ValidPort(const std::string& port)
{
    unsigned long value = 0;
    return ParseNumber(port, HighestPort, value) && value != 0;
}

// Splits "HOST:PORT", where HOST may be an IPv6 address in brackets.
bool SplitHostPort(const std::string& text, std::string& host, std::string& port)
{
    if (StartsWith(text, "[")) {
        const std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return false;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        return !host.empty();
    }
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    return !host.empty() && host.find(':') == std::string::npos;
}

std::unique_ptr<Link> Refuse(const std::string& setting, const std::string& why, std::string& error)
{
    error = "bad link \"" + setting + "\": " + why;
    return nullptr;
}

std::unique_ptr<Link> Failed(const std::string& setting, std::string& error)
{
    error = "link \"" + setting + "\": " + error;
    return nullptr;
}

// Opens the link without the telnet layer.
std::unique_ptr<Link> OpenBaseLink(const std::string& setting, const std::string& base, std::string& error,
                                   GiveUpWaiting giveUp)
{
    std::unique_ptr<Link> link;
    std::string rest;
    if (base == "stdio") {
        link = OpenStdioLink(error);
    } else if (base == "pty") {
        link = OpenPtyLink(error);
    } else if (TakePrefix(base, TcpPrefix, rest)) {
        std::string host, port;
        if (!SplitHostPort(rest, host, port))
            return Refuse(setting, "expected tcp:HOST:PORT", error);
        if (!ValidPort(port))
            return Refuse(setting, "the port must be a number from 1 to 65535", error);
        link = OpenTcpLink(host, port, error);
    } else if (TakePrefix(base, ListenPrefix, rest)) {
        std::string host, port = rest;
        if (rest.find(':') != std::string::npos && !SplitHostPort(rest, host, port))
            return Refuse(setting, "expected listen:PORT or listen:HOST:PORT", error);
        if (!ValidPort(port))
            return Refuse(setting, "the port must be a number from 1 to 65535", error);
        link = OpenListeningLink(host, port, error, giveUp);
    } else if (TakePrefix(base, FdPrefix, rest)) {
        unsigned long fd = 0;
        if (!ParseNumber(rest, HighestDescriptor, fd))
            return Refuse(setting, "expected fd:N with N a descriptor number", error);
        link = OpenInheritedLink(static_cast<int>(fd), error);
    } else if (TakePrefix(base, TtyPrefix, rest)) {
        if (rest.empty())
            return Refuse(setting, "expected tty:DEVICE, for example tty:/dev/ttyS0", error);
        link = OpenTtyLink(rest, error);
    } else {
        return Refuse(setting, std::string("expected one of ") + Forms, error);
    }
    if (link == nullptr)
        return Failed(setting, error);
    return link;
}

} // namespace

std::unique_ptr<Link> OpenLink(const std::string& setting, std::string& error, GiveUpWaiting giveUp)
{
    std::string base = setting;
    bool telnet = false;
    const std::size_t comma = setting.find(',');
    if (comma != std::string::npos) {
        if (setting.substr(comma) != TelnetSuffix)
            return Refuse(setting, "the only option after a comma is telnet", error);
        base = setting.substr(0, comma);
        telnet = true;
    }
    if (telnet && (base == "pty" || StartsWith(base, TtyPrefix)))
        return Refuse(setting, ",telnet goes only after a socket link (stdio, tcp:, listen:, fd:)", error);

    InstallLineSignalHandlers();
    std::unique_ptr<Link> link = OpenBaseLink(setting, base, error, giveUp);
    if (link == nullptr || !telnet)
        return link;
    return WrapInTelnet(std::move(link));
}
