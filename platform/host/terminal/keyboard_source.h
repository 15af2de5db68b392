#pragma once
// Where the host keyboard reads from.

void KeyboardUse(int fd, bool isTerminal);
void KeyboardInstallBreakHandler();
// As if Ctrl-C had been pressed (for tests).
void KeyboardRaiseBreak();
