// The hooks of life/test_hooks.h whose state is in another room; the clock's
// and the end's are beside their state (host_clock.cpp, host_end.cpp).
#include "platform/host/life/test_hooks.h"

#include "platform/host/links/hang_up.h"
#include "platform/host/terminal/local_keyboard.h"

void HostVideoReset() { VideoMemoryReset(); }

void KeyboardRaiseBreak() { KeyboardNoteBreak(); }

void ClearHangUpSignal() { ForgetHangUp(); }
