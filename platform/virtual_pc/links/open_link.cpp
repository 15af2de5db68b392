// Reads a VELLAMORE_COM<n> setting and opens the link it names.
#include <cstdlib>
#include <string_view>

#include "platform/virtual_pc/links/open_link.h"

#include "platform/virtual_pc/os/line_signals.h"
#include "platform/virtual_pc/os/link_kinds.h"

namespace {

// This text is only shown when a setting matches no form. The chain of tests in OpenBaseLink
// decides what is accepted, so a new kind of link has to be added in both places.
constexpr const char Forms[] =
    "stdio, tcp:HOST:PORT, listen:[HOST:]PORT, fd:N, pty or tty:DEVICE, with ,telnet after a socket link";

constexpr std::string_view TelnetOption = "telnet";
// The equals sign is part of the prefix, so a bare "timeout" is refused as an unknown option.
constexpr std::string_view TimeoutOption = "timeout=";
// A day: longer than any call a BBS gives.
constexpr unsigned long LongestTimeoutSeconds = 86400;

constexpr std::string_view TcpPrefix = "tcp:";
constexpr std::string_view ListenPrefix = "listen:";
constexpr std::string_view FdPrefix = "fd:";
constexpr std::string_view TtyPrefix = "tty:";
constexpr unsigned long HighestPort = 65535;
constexpr unsigned long HighestDescriptor = 0x7FFFFFFF;
// Ten digits are enough for the largest limit here, 2147483647. Where unsigned long has 32 bits,
// strtoul turns 9999999999 into 4294967295, which is still above every limit used here and so is
// refused.
constexpr std::size_t LongestNumber = 10;

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The text after `prefix` when `text` begins with it.
bool TakePrefix(const std::string& text, std::string_view prefix, std::string& rest)
{
    // `rest` stays untouched when the prefix does not match, so one string can serve a whole chain
    // of attempts.
    if (!StartsWith(text, prefix))
        return false;
    rest = text.substr(prefix.size());
    return true;
}

// Accepts plain decimal digits only: the loop turns away the signs and leading spaces that strtoul
// would take. `value` is also written when the number is over `limit`, so use it only after a true
// result.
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
    // "[::1]:23" has its bracket at index 4, which gives host "::1" and port "23". An empty port
    // passes here and is left for ValidPort to refuse.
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
    // Without brackets a host may hold no colon: "::1:23" splits at the last one into "::1" and
    // "23", and is refused because it could also be one bare address.
    return !host.empty() && host.find(':') == std::string::npos;
}

// Returns null so that a caller can report and leave in one statement; ReadOptions uses it only to
// fill `error`.
std::unique_ptr<Link> Refuse(const std::string& setting, const std::string& why, std::string& error)
{
    error = "bad link \"" + setting + "\": " + why;
    return nullptr;
}

// `error` is read as well as written: it must already hold the reason from the opener, which is
// wrapped with the setting here.
std::unique_ptr<Link> Failed(const std::string& setting, std::string& error)
{
    error = "link \"" + setting + "\": " + error;
    return nullptr;
}

// What follows the link's commas.
struct LinkOptions {
    bool telnet = false;
    int timeoutSeconds = 0; // 0: not given
};

bool ReadOptions(const std::string& setting, std::string& base, LinkOptions& options, std::string& error)
{
    // Without a comma, `base` is the whole setting and the loop does not run.
    // "tcp:bbs:23,telnet,timeout=30" gives base "tcp:bbs:23" and two passes. A trailing comma
    // yields an empty option, which is refused.
    const std::size_t comma = setting.find(',');
    base = setting.substr(0, comma);
    std::size_t start = comma;
    while (start != std::string::npos) {
        const std::size_t next = setting.find(',', start + 1);
        const std::string option =
            setting.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1);
        start = next;
        std::string seconds;
        if (option == TelnetOption) {
            if (options.telnet) {
                Refuse(setting, "telnet is given twice", error);
                return false;
            }
            options.telnet = true;
        } else if (TakePrefix(option, TimeoutOption, seconds)) {
            unsigned long value = 0;
            // Zero can stand for "not given" because a timeout of 0 is refused below.
            if (options.timeoutSeconds != 0) {
                Refuse(setting, "timeout= is given twice", error);
                return false;
            }
            if (!ParseNumber(seconds, LongestTimeoutSeconds, value) || value == 0) {
                Refuse(setting, "timeout= takes a number of seconds from 1 to " + std::to_string(LongestTimeoutSeconds),
                       error);
                return false;
            }
            options.timeoutSeconds = static_cast<int>(value);
        } else {
            Refuse(setting, "the options after a comma are telnet and timeout=S", error);
            return false;
        }
    }
    return true;
}

// Opens the link without the telnet layer.
std::unique_ptr<Link> OpenBaseLink(const std::string& setting, const std::string& base, const LinkOptions& options,
                                   std::string& error, GiveUpWaiting giveUp)
{
    // Tested before any opener runs, so a misplaced timeout leaves nothing open.
    if (options.timeoutSeconds != 0 && !StartsWith(base, TcpPrefix) && !StartsWith(base, ListenPrefix) && base != "pty")
        return Refuse(setting, ",timeout= goes only after a link that waits (tcp:, listen:, pty)", error);
    std::unique_ptr<Link> link;
    std::string rest;
    if (base == "stdio") {
        link = OpenStdioLink(error);
    } else if (base == "pty") {
        link = OpenPtyLink(options.timeoutSeconds, error, giveUp);
    } else if (TakePrefix(base, TcpPrefix, rest)) {
        std::string host, port;
        if (!SplitHostPort(rest, host, port))
            return Refuse(setting, "expected tcp:HOST:PORT", error);
        if (!ValidPort(port))
            return Refuse(setting, "the port must be a number from 1 to 65535", error);
        // Only the dial replaces a missing timeout with a default; pty and listen: are handed the
        // 0 as it is.
        link = OpenTcpLink(host, port, options.timeoutSeconds != 0 ? options.timeoutSeconds : DefaultDialSeconds,
                           error, giveUp);
    } else if (TakePrefix(base, ListenPrefix, rest)) {
        // With no colon, all of `rest` is the port and the host stays empty. "listen::23" does
        // have a colon, so its empty host makes SplitHostPort refuse it.
        std::string host, port = rest;
        if (rest.find(':') != std::string::npos && !SplitHostPort(rest, host, port))
            return Refuse(setting, "expected listen:PORT or listen:HOST:PORT", error);
        if (!ValidPort(port))
            return Refuse(setting, "the port must be a number from 1 to 65535", error);
        link = OpenListeningLink(host, port, options.timeoutSeconds, error, giveUp);
    } else if (TakePrefix(base, FdPrefix, rest)) {
        unsigned long fd = 0;
        // The limit is the largest 32-bit int, which keeps the cast below from changing the
        // number.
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

// Everything that can be judged from the text of the options comes first, then the link is opened,
// then the layers are put around it. Each layer takes ownership of the one inside, so the caller
// holds a single pointer.
std::unique_ptr<Link> OpenLink(const std::string& setting, std::string& error, GiveUpWaiting giveUp)
{
    std::string base;
    LinkOptions options;
    if (!ReadOptions(setting, base, options, error))
        return nullptr;
    if (options.telnet && (base == "pty" || StartsWith(base, TtyPrefix)))
        return Refuse(setting, ",telnet goes only after a socket link (stdio, tcp:, listen:, fd:)", error);

    // Comes before the opening because that may block, and waits such as
    // StreamAddresses::ResolveBefore look at HangUpSignalled to end early.
    InstallLineSignalHandlers();
    std::unique_ptr<Link> link = OpenBaseLink(setting, base, options, error, giveUp);
    if (link == nullptr)
        return link;
    if (options.telnet)
        link = WrapInTelnet(std::move(link));
    // The modem buffer goes outside the telnet layer, so its ring holds the caller's data with
    // commands already taken out, and it learns of those through TakeUndeliveredCount.
    return WrapInModemBuffer(std::move(link));
}

// Reads the setting with the same helpers as OpenLink but opens nothing, and the text of any error
// is discarded.
HeldLine HeldLineOf(const std::string& setting)
{
    std::string base, rest, error;
    LinkOptions options;
    HeldLine held;
    if (!ReadOptions(setting, base, options, error))
        return held;
    unsigned long fd = 0;
    if (base == "stdio") {
        held.kind = HeldLine::Kind::StandardIo;
    } else if (TakePrefix(base, FdPrefix, rest) && ParseNumber(rest, HighestDescriptor, fd)) {
        // An "fd:" with a bad number fails this test and the next one, so the kind stays None and
        // the descriptor -1.
        held.kind = HeldLine::Kind::Descriptor;
        held.descriptor = static_cast<int>(fd);
    } else if (TakePrefix(base, TtyPrefix, rest) && !rest.empty()) {
        held.kind = HeldLine::Kind::Device;
        held.device = rest;
    }
    return held;
}
