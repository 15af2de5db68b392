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
// KeepStandardErrorOffTheLines and KeepStandardErrorOffTheLine
// (os/process.h) turn standard error to /dev/null when it is the line.
