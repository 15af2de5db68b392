#pragma once
// The kinds of link that OpenLink builds from a setting. Each returns null
// and sets `error` when the link cannot be made.
#include <memory>
#include <string>

#include "platform/host/links/open_link.h"

// A TCP connection to HOST:PORT; a dial that nobody answers gives up after
// `timeoutSeconds`, or when `giveUp` says so.
constexpr int DefaultDialSeconds = 5;
std::unique_ptr<Link> OpenTcpLink(const std::string& host, const std::string& port, int timeoutSeconds,
                                  std::string& error, GiveUpWaiting giveUp);
// Listens for one caller on [HOST:]PORT (all addresses when `host` is
// empty). The link waits for him in WaitForCaller, at most `timeoutSeconds`
// (0: the call's time), or until `giveUp` says so; then the listening
// socket is closed.
std::unique_ptr<Link> OpenListeningLink(const std::string& host, const std::string& port, int timeoutSeconds,
                                        std::string& error, GiveUpWaiting giveUp);
// A connected socket handed down by the parent process, as descriptor `fd`.
std::unique_ptr<Link> OpenInheritedLink(int fd, std::string& error);
// Standard input and standard output of the process.
std::unique_ptr<Link> OpenStdioLink(std::string& error);
// A new pseudo-terminal; its slave's path goes to standard error. The link
// waits for a caller to open it in WaitForCaller, at most `timeoutSeconds`
// (0: the call's time), or until `giveUp` says so.
std::unique_ptr<Link> OpenPtyLink(int timeoutSeconds, std::string& error, GiveUpWaiting giveUp);
// A serial device through termios.
std::unique_ptr<Link> OpenTtyLink(const std::string& device, std::string& error);
// Telnet on top of a byte link: IAC doubled on send, negotiation taken out
// of the received stream.
std::unique_ptr<Link> WrapInTelnet(std::unique_ptr<Link> inner);
// About a second of the line's rate of what the caller sent, held between
// the link and the UART; what comes beyond it is read and dropped.
std::unique_ptr<Link> WrapInModemBuffer(std::unique_ptr<Link> inner);
