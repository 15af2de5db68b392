#pragma once
// Where the host keyboard reads from.

void KeyboardUse(int fd, bool isTerminal);
void KeyboardInstallBreakHandler();
// A Ctrl-Break waits to be taken (the host's own waits look at it).
bool KeyboardBreakPending();
