/*
 * Keeps one descriptor for /dev/tty, and the mode it had before raw mode, in state that these
 * calls share. Raw mode needs a successful open first. Restoring writes the restore text, then
 * puts the saved mode back and leaves the descriptor open, so raw mode can be entered again.
 */
#include "platform/posix/terminal/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int terminalFd = -1;
bool rawMode = false;
termios savedMode{};
const char* restoreText = nullptr;
std::size_t restoreLength = 0;

} // namespace

bool TerminalOpen()
{
    if (terminalFd >= 0)
        return true;
    terminalFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    return terminalFd >= 0;
}

int TerminalFd() { return terminalFd; }

bool TerminalInForeground() { return terminalFd >= 0 && tcgetpgrp(terminalFd) == getpgrp(); }

void TerminalEnterRaw()
{
    // A second entry must not save again: savedMode would then hold the raw mode, and the restore
    // would bring that back.
    if (terminalFd < 0 || rawMode)
        return;
    if (tcgetattr(terminalFd, &savedMode) != 0)
        return;
    termios raw = savedMode;
    // Keys one by one without echo; Ctrl-C still raises SIGINT (Ctrl-Break).
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(terminalFd, TCSAFLUSH, &raw) == 0)
        rawMode = true;
}

void TerminalRestore()
{
    if (terminalFd < 0)
        return;
    if (restoreText != nullptr && restoreLength > 0) {
        ssize_t ignored = write(terminalFd, restoreText, restoreLength);
        (void)ignored;
    }
    if (rawMode) {
        // TCSAFLUSH drops typed bytes not yet read, so keys meant for the door do not reach the
        // shell.
        tcsetattr(terminalFd, TCSAFLUSH, &savedMode);
        rawMode = false;
    }
}

void TerminalSetRestoreText(const char* text, std::size_t length)
{
    restoreText = text;
    restoreLength = length;
}
