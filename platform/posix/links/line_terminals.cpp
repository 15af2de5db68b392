/*
 * Remembers the original modes of changed terminals in a fixed table, which a signal handler can
 * walk without allocating.
 */
#include "platform/posix/links/line_terminals.h"

#include <csignal>

#include "platform/virtual_pc/links/open_link.h"

namespace {

// Standard input and one device for each COM port.
constexpr int MaxLineTerminals = 5;

struct LineTerminal {
    volatile sig_atomic_t used;
    int fd;
    termios mode;
};
LineTerminal lineTerminals[MaxLineTerminals];

} // namespace

void RememberLineTerminal(int fd, const termios& original)
{
    for (LineTerminal& terminal : lineTerminals) {
        if (terminal.used)
            continue;
        terminal.fd = fd;
        terminal.mode = original;
        // Set last, so a handler that interrupts here never restores a half-filled entry.
        terminal.used = 1;
        return;
    }
}

void ForgetLineTerminal(int fd)
{
    for (LineTerminal& terminal : lineTerminals)
        if (terminal.used && terminal.fd == fd)
            terminal.used = 0;
}

void RestoreLineTerminals()
{
    // TCSANOW applies the mode at once; waiting for output to drain could hang the ending.
    for (LineTerminal& terminal : lineTerminals)
        if (terminal.used)
            tcsetattr(terminal.fd, TCSANOW, &terminal.mode);
}
