#pragma once
// The links of the Linux host, opened from their settings.
#include <memory>
#include <string>

#include "platform/host/pc/link.h"

// Tells an open that waits for its caller to give up: an end of the
// program waits to be taken.
using GiveUpWaiting = bool (*)();

// Opens a link from its setting ("stdio", "tcp:HOST:PORT", "listen:[HOST:]PORT",
// "fd:N", "pty", "tty:DEVICE", with ",telnet" after a socket link).
// Returns null and sets `error` when the setting is bad or the link fails.
// A listening link stops waiting when `giveUp` says so.
std::unique_ptr<Link> OpenLink(const std::string& setting, std::string& error, GiveUpWaiting giveUp = nullptr);

// The caller's connected stream socket `fd` that the BBS handed down, with
// telnet on it or not; null when `fd` is no such socket.
std::unique_ptr<Link> OpenCallerSocket(int fd, bool telnet);

// Puts back every terminal that a line changed (the stdio link's raw
// mode); safe in a signal handler.
void RestoreLineTerminals();
