#pragma once
// Terminals that a line changed (the stdio link's raw mode, a tty device's
// settings), put back by RestoreLineTerminals (open_link.h), which is safe
// in a signal handler.
#include <termios.h>

void RememberLineTerminal(int fd, const termios& original);
void ForgetLineTerminal(int fd);
