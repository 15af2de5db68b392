// DOS has no socket handles to inherit: a telnet line from DOOR32.SYS
// cannot be taken here. Nor has it settings that name a line.
#include "platform/caller_line.h"

CallerLineResult AttachCallerSocket(int32_t) { return CallerLineResult::NoSuchLine; }

bool CallerLineSet() { return false; }
