#pragma once
// Standard error, and whether it is the caller's line. A BBS that gives
// the door its caller's pty (or socket) as all three standard streams would
// show the caller every line the host writes there for the sysop; such a
// standard error takes nothing from the door.
#include <array>
#include <string>

// Standard error and `fd` lead to one place: one terminal, socket, pipe or
// file.
bool SamePlaceAsStandardError(int fd);
// Turns standard error away when it is the line that one of the COM
// settings names and the process holds already (stdio, fd:N, tty:DEVICE).
void KeepStandardErrorOffTheLines(const std::array<std::string, 4>& comLinks);
// The same for the caller's socket `fd` that the BBS handed down.
void KeepStandardErrorOffTheLine(int fd);
