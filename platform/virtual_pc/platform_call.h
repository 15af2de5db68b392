#pragma once
// What the core's platform calls on the virtual PC do besides their own work, each
// in this one place: the interrupts that are due are delivered (at a port
// access, a tick read, interrupts enabled, a wait), and the sysop's view
// shows the screen before the program waits or ends.
void DeliverDueInterrupts();
void RefreshLocalScreen();
