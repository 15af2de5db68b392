#pragma once
// The links of the virtual PC, opened from their settings over the kinds
// the system makes (os/link_kinds.h).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/virtual_pc/os/link_kinds.h"
#include "platform/virtual_pc/pc/link.h"

// Opens a link from its setting ("stdio", "tcp:HOST:PORT", "listen:[HOST:]PORT",
// "fd:N", "pty", "tty:DEVICE", with ",telnet" after a socket link).
// Returns null and sets `error` when the setting is bad or the link fails.
// A listening link stops waiting when `giveUp` says so.
std::unique_ptr<Link> OpenLink(const std::string& setting, std::string& error, GiveUpWaiting giveUp = nullptr);

// The line that a setting names when the process holds it already: its
// standard input and output ("stdio"), an inherited descriptor ("fd:N") or
// a device by its path ("tty:DEVICE"). The lines the door makes itself
// (tcp:, listen:, pty) and a bad setting hold none.
struct HeldLine {
    enum class Kind : uint8_t { None, StandardIo, Descriptor, Device };
    Kind kind = Kind::None;
    int descriptor = -1;
    std::string device;
};
HeldLine HeldLineOf(const std::string& setting);

// Telnet on top of a byte link: IAC doubled on send, negotiation taken out
// of the received stream.
std::unique_ptr<Link> WrapInTelnet(std::unique_ptr<Link> inner);

// About a second of the line's rate of what the caller sent, held between
// the link and the UART; what comes beyond it is read and dropped.
std::unique_ptr<Link> WrapInModemBuffer(std::unique_ptr<Link> inner);
