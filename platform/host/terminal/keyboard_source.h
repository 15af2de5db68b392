#pragma once
// Where the host keyboard reads from.

void KeyboardUse(int fd, bool isTerminal);
void KeyboardInstallBreakHandler();
// As if Ctrl-C had been pressed (for tests).
void KeyboardRaiseBreak();
// A Ctrl-Break waits to be taken (the host's own waits look at it).
bool KeyboardBreakPending();
