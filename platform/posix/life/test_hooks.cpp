// The hooks of life/test_hooks.h whose state is in another room; the clock's
// and the end's are beside their state (host_clock.cpp, exit.cpp).
#include "platform/posix/life/test_hooks.h"

#include "platform/virtual_pc/os/line_signals.h"
#include "platform/posix/terminal/local_keyboard.h"

void HostVideoReset() { VideoMemoryReset(); }

void KeyboardRaiseBreak() { KeyboardNoteBreak(); }

void ClearHangUpSignal() { ForgetHangUp(); }
