// DOS has no socket handles to inherit: a telnet line from DOOR32.SYS
// cannot be taken here.
#include "platform/caller_line.h"

CallerLineResult AttachCallerSocket(int32_t) { return CallerLineResult::NoSuchLine; }
