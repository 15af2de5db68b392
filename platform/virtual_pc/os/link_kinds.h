#pragma once
// The byte streams that the virtual PC takes from its operating system: the
// kinds of link that OpenLink builds from a setting (links/open_link.h),
// which each system room makes of its own descriptors or handles. Each
// returns null and sets `error` when the link cannot be made.
#include <memory>
#include <string>

class Link; // pc/link.h

// Tells an open that waits for its caller to give up: an end of the
// program waits to be taken.
using GiveUpWaiting = bool (*)();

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
// The caller's connected stream socket `fd` that the BBS handed down, with
// telnet on it or not; null when `fd` is no such socket.
std::unique_ptr<Link> OpenCallerSocket(int fd, bool telnet);
// Whether `fd` is such a socket: open, a stream, connected to a peer.
bool IsHandedDownSocket(int fd);

// Puts back every terminal that a line changed (the stdio link's raw
// mode); safe in a signal handler.
void RestoreLineTerminals();
