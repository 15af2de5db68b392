// Placeholder view: draws nothing until the terminal renderer lands.
#include "platform/host/terminal_view.h"

void TerminalViewStart(int) {}
void TerminalViewRefresh() {}
void TerminalViewStop() {}
void TerminalViewBell() {}
