#pragma once
// The line of a DOOR32.SYS call: its comm type (line 1), its comm or
// socket handle (line 2) and the BBS's name (line 4), taken once the whole
// file has been read.
#include <stdint.h>

#include "base/short_string.h"

namespace Door32CommType {
constexpr int32_t Local = 0;
constexpr int32_t Serial = 1;
constexpr int32_t Telnet = 2;
} // namespace Door32CommType

// Sets ComPort (and BaudRate for a local call on a machine with no line set
// up for COM1) from the comm type, and hands a telnet caller's socket to the
// machine as COM1 (speaking telnet, unless the BBS is one whose socket is
// its own). False when the file
// names a line this machine cannot have: a comm type outside 0..2, or a
// socket where the machine takes none. A handle that is no open socket is
// reported here, and the program ends.
bool TakeDoor32Line(int32_t commType, int32_t handle, const String& bbsName);
