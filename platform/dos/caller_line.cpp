// DOS has no socket handles to inherit: a telnet line from DOOR32.SYS
// cannot be taken here. Nor has it settings that name a line, nor a line
// that waits for its caller: the modem has answered before the door runs.
#include "platform/caller_line.h"

CallerLineResult AttachCallerSocket(int32_t, CallerSocketKind) { return CallerLineResult::NoSuchLine; }

bool CallerLineSet() { return false; }

void WaitForCaller(int16_t) {}
