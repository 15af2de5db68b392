#pragma once
// A caller's line that the BBS hands over as an open handle, as DOOR32.SYS
// does for a telnet caller: the BBS keeps the connection and the door
// inherits a handle to it.
#include <stdint.h>

enum class CallerLineResult : uint8_t {
    Attached,   // COM1 carries the caller from now on
    NotASocket, // the handle is no open, connected socket
    NoSuchLine, // this machine has no lines given by handle
};

// What the BBS speaks on the socket it hands over: telnet, as the caller's
// own connection, or plain bytes, as Synchronet's socket of its own does
// (it takes telnet off the caller's connection and puts it back on).
enum class CallerSocketKind : uint8_t { Telnet, Plain };

// Makes COM1 the caller's connected socket `handle`. Where the machine's
// own settings already say what COM1 is, those stay and the handle is not
// looked at.
CallerLineResult AttachCallerSocket(int32_t handle, CallerSocketKind kind);
// Whether the machine's own settings put a line on COM1: a call that the
// drop file calls local then goes on that line, as the sysop set it up.
bool CallerLineSet();
// A line that still waits for its caller (a listening one) waits for him
// now, at most `minutes`, the time the call has left (or the line's own
// time-out). A line still without its caller then has no carrier, and the
// door ends as when a caller hangs up.
void WaitForCaller(int16_t minutes);
