#pragma once
// Where the host keyboard reads from.

void KeyboardUse(int fd, bool isTerminal);
void KeyboardInstallBreakHandler();
